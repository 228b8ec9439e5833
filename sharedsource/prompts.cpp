/*
 * Shows message boxes and Qt's own non-native file and folder dialogs behind the IPrompts
 * interface, mapping its icon, button and result kinds to QMessageBox values and back. Each call
 * builds, runs modally and discards its own dialog. QtFileFilter turns filter strings of
 * '|'-separated description and pattern pairs into Qt's filter syntax.
 */
#include "sharedsource/prompts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QUrl>

namespace sharedsource {

namespace {

QMessageBox::Icon ToQt(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    // None, and any value outside the switch, fall through to no icon.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQt(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// button is what QMessageBox::exec returned, a standard button value; only Ok, Yes and No map
// directly.
MessageResult FromQt(int button, MessageButtons buttons)
{
    switch (button) {
    case QMessageBox::Ok:
        return MessageResult::Ok;
    case QMessageBox::Yes:
        return MessageResult::Yes;
    case QMessageBox::No:
        return MessageResult::No;
    default:
        break;
    }
    // Closing the box is its cancel; a box without one closes as its only answer.
    if (buttons == MessageButtons::YesNo)
        return MessageResult::No;
    return buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::Cancel;
}

class CQtPrompts final : public IPrompts
{
public:
    MessageResult ShowMessage(QWidget *owner, const Message &message) override
    {
        const std::unique_ptr<QMessageBox> box = MakeMessageBox(owner, message);
        return FromQt(box->exec(), message.buttons);
    }

    std::optional<QString> BrowseForFolder(QWidget *owner, const FolderRequest &request) override
    {
        QFileDialog dialog(owner, request.title);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        // Both paths are cleaned and use '/' so IsInside can compare them as plain strings; the
        // result goes back out with native separators.
        const QString root = QDir::cleanPath(QDir::fromNativeSeparators(request.root));
        const QString select = QDir::cleanPath(QDir::fromNativeSeparators(request.select));
        if (!root.isEmpty()) {
            dialog.setDirectory(root);
            // The root is the only sidebar entry.
            dialog.setSidebarUrls({QUrl::fromLocalFile(root)});
            // Qt's browser cannot be rooted; whoever walks out is brought back.
            QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [&dialog, root](const QString &folder) {
                if (!IsInside(QDir::cleanPath(folder), root))
                    dialog.setDirectory(root);
            });
        }
        // A selection outside the root is ignored, leaving the dialog at the root.
        if (!select.isEmpty() && (root.isEmpty() || IsInside(select, root))) {
            // Opens the selection's parent folder with the selection highlighted.
            dialog.setDirectory(QFileInfo(select).absolutePath());
            dialog.selectFile(select);
        }
        // Cancelling, or accepting with nothing selected, yields nullopt.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return QDir::toNativeSeparators(dialog.selectedFiles().first());
    }

    std::optional<QString> ChooseFile(QWidget *owner, const FileRequest &request) override
    {
        QFileDialog dialog(owner, request.caption, request.folder, QtFileFilter(request.filter));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // Save mode lets the user name a file that does not exist yet; open mode accepts only
        // existing files.
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(request.defaultExtension);
        if (!request.defaultName.isEmpty())
            dialog.selectFile(request.defaultName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        // The path is returned as the dialog gives it, with '/' separators.
        return dialog.selectedFiles().first();
    }

private:
    static bool IsInside(const QString &folder, const QString &root)
    {
        // The trailing slash keeps a sibling such as /data/logs2 from counting as inside
        // /data/logs.
        const QString withSlash = root.endsWith(u'/') ? root : root + u'/';
        return folder == root || folder.startsWith(withSlash);
    }
};

} // namespace

QString QtFileFilter(const QString &filter)
{
    // Example: "Text|*.txt;*.log|All|*.*" becomes "Text (*.txt *.log);;All (*.*)". Parts are read
    // two at a time; an odd last part is ignored, and an empty description ends the list, so a
    // trailing "||" adds nothing.
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString &description = parts[i];
        if (description.isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        // A description that already names its patterns in parentheses is kept as it is.
        filters << (description.contains(u'(') ? description : description + QStringLiteral(" (") + patterns + u')');
    }
    // A string with no complete pair is passed on unchanged, taken as already in Qt's form.
    return filters.isEmpty() ? filter : filters.join(QStringLiteral(";;"));
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget *owner, const Message &message)
{
    auto box =
        std::make_unique<QMessageBox>(ToQt(message.icon), message.caption, message.text, ToQt(message.buttons), owner);
    // Plain text keeps markup in the message from being interpreted.
    box->setTextFormat(Qt::PlainText);
    // The icon stands for the kind of message, which the caption names.
    if (auto *icon = box->findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label")))
        icon->setAccessibleName(message.caption);
    return box;
}

IPrompts &QtPrompts()
{
    // One instance for the whole program, built on the first call.
    static CQtPrompts prompts;
    return prompts;
}

} // namespace sharedsource
