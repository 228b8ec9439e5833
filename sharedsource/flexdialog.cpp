/*
 * Implements the resizable dialog base. OnInitDialog records the minimum size and layout baseline;
 * after it, each resize lays out the controls by their constraints and then re-places the windows
 * pinned to placeholders. OK and Apply Now share one path: DataExchange, then OnApply, stopping if
 * either fails. The host font, help target and prompts are each looked up on the nearest
 * CNSFlexDialog in the parent chain that set them.
 */
#include "sharedsource/flexdialog.h"

#include "sharedsource/accessibility.h"

#include <QAbstractButton>
#include <QKeyEvent>

using namespace sharedsource;

CNSFlexDialog::CNSFlexDialog(QWidget *parent, std::uintptr_t applyContext)
    : QDialog(parent), m_constraints(this), m_applyContext(applyContext)
{
    InstallAccessibleRoles();
}

CNSFlexDialog::~CNSFlexDialog() = default;

void CNSFlexDialog::AddConstraint(int controlId, const CNSFlexHorizontalConstraint &horizontal,
                                  const CNSFlexVerticalConstraint &vertical, bool immediate)
{
    m_constraints.Add(controlId, horizontal, vertical, immediate);
}

void CNSFlexDialog::AddStandardButtonConstraints(bool immediate)
{
    for (int id : {IDOK, IDCANCEL, IDHELP})
        AddConstraint(id, NSFlexHorizontallyFixed, NSFlexMoveDown, immediate);
}

void CNSFlexDialog::SetModified(bool modified)
{
    m_modified = modified;
    if (QWidget *apply = FindControl(this, ID_APPLY_NOW))
        apply->setEnabled(modified);
}

bool CNSFlexDialog::OnInitDialog()
{
    m_minimumSize = size();
    if (isWindow())
        setMinimumSize(m_minimumSize);
    m_constraints.SetBaseline(size());
    // resizeEvent ignores every resize until this is set, so building the template never lays out
    // controls against an unset baseline.
    m_initialised = true;

    // Connects only the standard buttons that exist and are QAbstractButtons; a missing one is
    // skipped silently, unlike GetControl.
    const auto wire = [this](int id, auto slot) {
        if (auto *button = dynamic_cast<QAbstractButton *>(FindControl(this, id)))
            connect(button, &QAbstractButton::clicked, this, slot);
    };
    wire(IDOK, [this] { accept(); });
    wire(IDCANCEL, [this] { reject(); });
    wire(IDHELP, [this] { OnHelp(); });
    wire(ID_APPLY_NOW, [this] { OnApplyNow(); });
    // Apply stays disabled until the dialog reports a change.
    SetModified(false);
    return true;
}

void CNSFlexDialog::RebaseLayout(QSize size)
{
    m_minimumSize = size;
    if (isWindow())
        setMinimumSize(size);
    m_constraints.SetBaseline(size);
    // Comes before resize so that the layout pass the resize triggers captures the controls where
    // they stand now, against the new baseline.
    m_constraints.Uncapture();
    resize(size);
}

bool CNSFlexDialog::DataExchange(bool)
{
    return true;
}

bool CNSFlexDialog::OnApply(std::uintptr_t)
{
    return true;
}

void CNSFlexDialog::OnHelp()
{
    const std::u16string topic = HelpTopic();
    if (!topic.empty())
        ShowHelp(Help(), topic);
}

void CNSFlexDialog::accept()
{
    // A false from either step keeps the dialog open with nothing more done; only when both
    // succeed does it close with kResultOk.
    if (!DataExchange(true) || !OnApply(m_applyContext))
        return;
    done(kResultOk);
}

void CNSFlexDialog::reject()
{
    done(kResultCancel);
}

void CNSFlexDialog::OnApplyNow()
{
    if (!DataExchange(true) || !OnApply(m_applyContext))
        return;
    // Same path as OK, but Apply Now disables Apply instead of closing.
    SetModified(false);
}

void CNSFlexDialog::SetHostSettings(const WindowSettings &settings)
{
    m_hostFont = settings.font;
    m_help = settings.help;
}

void CNSFlexDialog::SetHostFont(const LOGFONTW &font)
{
    m_hostFont = font;
}

void CNSFlexDialog::SetHelpTarget(const HelpTarget &help)
{
    m_help = help;
}

void CNSFlexDialog::SetPrompts(IPrompts &prompts)
{
    m_prompts = &prompts;
}

const CNSFlexDialog *CNSFlexDialog::NearestWith(bool (*has)(const CNSFlexDialog &)) const
{
    // Starts at this dialog itself, so its own setting overrides any enclosing one; parents that
    // are not CNSFlexDialogs are climbed through.
    for (const QWidget *w = this; w; w = w->parentWidget()) {
        if (const auto *dialog = dynamic_cast<const CNSFlexDialog *>(w); dialog && has(*dialog))
            return dialog;
    }
    return nullptr;
}

std::optional<LOGFONTW> CNSFlexDialog::HostFont() const
{
    const CNSFlexDialog *owner = NearestWith([](const CNSFlexDialog &d) { return d.m_hostFont.has_value(); });
    return owner ? owner->m_hostFont : std::nullopt;
}

HelpTarget CNSFlexDialog::Help() const
{
    const CNSFlexDialog *owner = NearestWith([](const CNSFlexDialog &d) { return d.m_help.has_value(); });
    // No dialog in the chain has help: a default HelpTarget.
    return owner ? *owner->m_help : HelpTarget{};
}

IPrompts &CNSFlexDialog::Prompts() const
{
    const CNSFlexDialog *owner = NearestWith([](const CNSFlexDialog &d) { return d.m_prompts != nullptr; });
    return owner ? *owner->m_prompts : QtPrompts();
}

MessageResult CNSFlexDialog::Ask(const Message &message)
{
    return Prompts().ShowMessage(this, message);
}

QWidget *CNSFlexDialog::CreateCustomControl(const ControlTemplate &)
{
    return nullptr;
}

void CNSFlexDialog::PlaceToolBar(ToToolBar &toolBar, int placeholderId, ToolBarPlacement placement)
{
    // Kept so every later resize re-places it as well.
    m_placed.push_back({&toolBar, placeholderId, placement});
    PlaceChildren();
}

void CNSFlexDialog::PlaceOver(QWidget &child, int placeholderId)
{
    // The window placed over a placeholder takes the name its template gave the place.
    if (const QWidget *placeholder = FindControl(this, placeholderId);
        placeholder && child.accessibleName().isEmpty() && !placeholder->accessibleName().isEmpty())
        NameControl(child, placeholder->accessibleName());
    m_placed.push_back({&child, placeholderId, std::nullopt});
    PlaceChildren();
}

void CNSFlexDialog::PlaceChildren()
{
    for (const PlacedChild &placed : m_placed) {
        const QWidget *placeholder = FindControl(this, placed.placeholderId);
        // Skips children already destroyed (the QPointer is null) and placeholders that are not
        // found.
        if (!placed.child || !placeholder)
            continue;
        // Only PlaceToolBar entries carry a placement; a ToToolBar given to PlaceOver is simply
        // laid over the placeholder.
        if (auto *toolBar = qobject_cast<ToToolBar *>(placed.child.data()); toolBar && placed.toolBar)
            toolBar->Place(placeholder->geometry(), *placed.toolBar);
        else
            placed.child->setGeometry(placeholder->geometry());
    }
}

void CNSFlexDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Before OnInitDialog there is no baseline; while minimized the window's size means nothing
    // for the layout.
    if (!m_initialised || isMinimized())
        return;
    // Constraints first, so the placeholders are in their new places before the children are laid
    // over them.
    m_constraints.Resize(size());
    PlaceChildren();
}

void CNSFlexDialog::keyPressEvent(QKeyEvent *event)
{
    // F1 counts as handled whether or not help is offered.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        OnHelp();
        event->accept();
        return;
    }
    // Other keys go to QDialog, which sends Escape to reject().
    QDialog::keyPressEvent(event);
}
