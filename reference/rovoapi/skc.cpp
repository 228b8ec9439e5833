/*
 * Reads and writes the XML configuration file, format 1. ReadConfigurationFile loads at most
 * kMaxFileBytes and passes the bytes to ParseConfiguration, which runs a single-use Reader over
 * them. Reader walks the document top-down with NextElement, checks attributes, paths, aliases and
 * Parselet names against a CatalogueInfo, and turns each problem into a FileMalformed failure that
 * names the file, line and column. SerializeConfiguration and WriteConfigurationFile go the other
 * way through WriteConfiguration, which emits the element layout Reader accepts.
 * WriteConfigurationFile replaces the target file only when every byte was written.
 */
#include "reference/rovoapi/skc.h"

#include "reference/libsupport/refobject.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace sorvik::rovo {

namespace status = cv::rovo::status;

namespace {

// The cap is checked against the file size before reading and again against the bytes handed to
// ParseConfiguration; 16 * 1024 * 1024 is 16777216 bytes.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// A Reader serves one parse. m_paths collects the key of every search area and excluded folder
// read so far, so a path may appear only once anywhere in the file.
class Reader
{
public:
    Reader(const QString &file, const QByteArray &bytes, const CatalogueInfo &catalogue)
        : m_file(file), m_xml(bytes), m_catalogue(catalogue)
    {
    }

    // Top-level sections may come in any order. Only <indexer> and <advanced> are required;
    // <searchareas>, <parselets> and <extensions> may be left out. Value ranges are checked last,
    // by CheckSettings, once the whole structure has been read.
    Configuration Read()
    {
        Configuration configuration;
        if (!NextElement() || m_xml.name() != u"sorvikconfiguration")
            Malformed(QStringLiteral("the root element must be <sorvikconfiguration>"));
        Attributes({QStringLiteral("format")});
        if (Required(QStringLiteral("format")) != u"1")
            Malformed(QStringLiteral("unsupported format, this library reads format 1"));

        // std::exchange returns the old flag and sets it, so the second occurrence of a section
        // fails its test and falls through to the error branch.
        bool areas = false, indexer = false, advanced = false, parselets = false, extensions = false;
        while (NextElement()) {
            const QString name = m_xml.name().toString();
            if (name == u"searchareas" && !std::exchange(areas, true))
                ReadAreas(configuration);
            else if (name == u"indexer" && !std::exchange(indexer, true))
                ReadIndexer(configuration.settings);
            else if (name == u"advanced" && !std::exchange(advanced, true))
                ReadAdvanced(configuration.settings);
            else if (name == u"parselets" && !std::exchange(parselets, true))
                ReadParselets(configuration);
            else if (name == u"extensions" && !std::exchange(extensions, true))
                ReadExtensions(configuration);
            else
                Malformed(QStringLiteral("unexpected or repeated element <%1>").arg(name));
        }
        if (!indexer || !advanced)
            Malformed(QStringLiteral("<indexer> and <advanced> are required"));
        // NextElement stopped at the root's end tag. Reading the remaining tokens lets
        // QXmlStreamReader flag anything after the root, such as a second root element, before the
        // error check below.
        while (!m_xml.atEnd())
            m_xml.readNext();
        if (m_xml.hasError())
            Malformed(m_xml.errorString());
        CheckSettings(configuration.settings, status::FileMalformed);
        return configuration;
    }

private:
    // Returns true at the next child's start tag and false at the current element's end tag. Text
    // made only of whitespace is skipped, and so are comments and processing instructions; any
    // other text is an error. Each element reader must consume its own end tag, through a
    // NextElement loop or NoChildren. Otherwise the parent loop takes that end tag as its own and
    // stops early.
    bool NextElement()
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
                return true;
            case QXmlStreamReader::EndElement:
                return false;
            case QXmlStreamReader::Characters:
                if (!m_xml.isWhitespace())
                    Malformed(QStringLiteral("unexpected text"));
                break;
            default:
                break;
            }
        }
        // Malformed never returns, so the function ends here without a return value, either with
        // the parser's own error or with the early-end message.
        if (m_xml.hasError())
            Malformed(m_xml.errorString());
        Malformed(QStringLiteral("the file ends early"));
    }

    // Consumes the end tag of an element that must be a leaf, and rejects any child element.
    void NoChildren()
    {
        if (NextElement())
            Malformed(QStringLiteral("<%1> is not expected here").arg(m_xml.name()));
    }

    // Rejects only unknown attribute names; it never checks that any name is present. An empty
    // list means the element may carry no attributes.
    void Attributes(std::initializer_list<QString> allowed)
    {
        for (const QXmlStreamAttribute &attribute : m_xml.attributes()) {
            if (std::find(allowed.begin(), allowed.end(), attribute.name()) == allowed.end())
                Malformed(QStringLiteral("unknown attribute \"%1\" of <%2>").arg(attribute.name(), m_xml.name()));
        }
    }

    // Reads the attribute of the current start tag. A missing attribute and an empty one both give
    // an empty string. Call it before the next NextElement moves the reader on.
    QString Optional(const QString &name) const { return m_xml.attributes().value(name).toString(); }

    QString Required(const QString &name)
    {
        if (!m_xml.attributes().hasAttribute(name))
            Malformed(QStringLiteral("<%1> lacks the attribute \"%2\"").arg(m_xml.name(), name));
        return Optional(name);
    }

    // Parses the value as a 64-bit integer first so the range can be checked: "4294967295" passes,
    // while "4294967296" exceeds 0xFFFFFFFF and is reported as not a number.
    std::uint32_t Unsigned(const QString &name)
    {
        bool ok = false;
        const qulonglong value = Required(name).toULongLong(&ok);
        if (!ok || value > 0xFFFFFFFFull)
            Malformed(QStringLiteral("the attribute \"%1\" is not a number").arg(name));
        return std::uint32_t(value);
    }

    // toInt clears ok for text that is not an integer and for values outside the int range, so
    // both are rejected.
    std::int32_t Signed(const QString &name)
    {
        bool ok = false;
        const int value = Required(name).toInt(&ok);
        if (!ok)
            Malformed(QStringLiteral("the attribute \"%1\" is not a number").arg(name));
        return value;
    }

    // With area set, the alias must be present and not blank; excluded folders may leave it out.
    // An empty clientpath stays empty and is not normalized. Uniqueness is checked on PathKey, not
    // on the literal path, and against every folder read so far in the file.
    Folder ReadFolder(bool area)
    {
        Attributes({QStringLiteral("path"), QStringLiteral("clientpath"), QStringLiteral("alias"), QStringLiteral("tag")});
        Folder folder;
        folder.path = Checked(Required(QStringLiteral("path")));
        const QString client = Optional(QStringLiteral("clientpath"));
        folder.clientPath = client.isEmpty() ? client : Checked(client);
        folder.alias = area ? Required(QStringLiteral("alias")) : Optional(QStringLiteral("alias"));
        if (area && folder.alias.trimmed().isEmpty())
            Malformed(QStringLiteral("the search area %1 has an empty alias").arg(folder.path));
        folder.tag = Optional(QStringLiteral("tag"));
        if (m_paths.contains(PathKey(folder.path)))
            Malformed(QStringLiteral("the path %1 appears twice").arg(folder.path));
        m_paths.insert(PathKey(folder.path));
        return folder;
    }

    // Rethrows the NormalizePath failure through Malformed so that its message gains the file,
    // line and column.
    QString Checked(const QString &path)
    {
        try {
            return NormalizePath(path, u"path", status::FileMalformed);
        } catch (const ref::Failure &failure) {
            Malformed(QString::fromStdU16String(failure.text));
        }
    }

    // Aliases are compared by Key. Each new area is checked against every earlier one in both
    // directions, so /data followed by /data/sub is rejected whatever their order. The folder's
    // attributes must be read before the inner NextElement loop, because that loop moves past the
    // <searcharea> start tag.
    void ReadAreas(Configuration &configuration)
    {
        Attributes({});
        QSet<QString> aliases;
        while (NextElement()) {
            if (m_xml.name() != u"searcharea")
                Malformed(QStringLiteral("unexpected element <%1> in <searchareas>").arg(m_xml.name()));
            SearchArea area;
            // Assigns only the Folder part of the SearchArea; the excluded list stays empty until
            // the children are read.
            static_cast<Folder &>(area) = ReadFolder(true);
            if (aliases.contains(Key(area.alias)))
                Malformed(QStringLiteral("the alias \"%1\" appears twice").arg(area.alias));
            aliases.insert(Key(area.alias));
            for (const SearchArea &other : configuration.areas) {
                if (IsInside(area.path, other.path) || IsInside(other.path, area.path))
                    Malformed(QStringLiteral("the search areas %1 and %2 lie inside each other").arg(area.path, other.path));
            }
            while (NextElement()) {
                if (m_xml.name() != u"excludedfolder")
                    Malformed(QStringLiteral("unexpected element <%1> in <searcharea>").arg(m_xml.name()));
                Folder folder = ReadFolder(false);
                // An excluded folder must lie strictly inside its own area; a path with the same
                // key as the area does not count as inside.
                if (!IsInside(folder.path, area.path) || PathKey(folder.path) == PathKey(area.path))
                    Malformed(QStringLiteral("the excluded folder %1 does not lie inside %2").arg(folder.path, area.path));
                NoChildren();
                area.excluded.push_back(std::move(folder));
            }
            configuration.areas.push_back(std::move(area));
        }
    }

    // All seven attributes are required, because each is read through Unsigned, Signed or
    // Required.
    void ReadIndexer(Settings &settings)
    {
        Attributes({QStringLiteral("idletime"), QStringLiteral("filetimeout"), QStringLiteral("changetrigger"),
                    QStringLiteral("triggerscope"), QStringLiteral("triggerevents"), QStringLiteral("schedulekind"),
                    QStringLiteral("scheduletime")});
        settings.idleTime = Unsigned(QStringLiteral("idletime"));
        settings.fileTimeout = Unsigned(QStringLiteral("filetimeout"));
        settings.changeTrigger = Signed(QStringLiteral("changetrigger"));
        settings.triggerScope = Signed(QStringLiteral("triggerscope"));
        settings.triggerEvents = Signed(QStringLiteral("triggerevents"));
        settings.scheduleKind = Signed(QStringLiteral("schedulekind"));
        if (!ParseTime(Required(QStringLiteral("scheduletime")), &settings.scheduleTime))
            Malformed(QStringLiteral("the schedule time is not written as yyyy-MM-ddTHH:mm:ssZ"));
        NoChildren();
    }

    // The index path is normalized like the folder paths, but it is not added to m_paths.
    void ReadAdvanced(Settings &settings)
    {
        Attributes({QStringLiteral("browsetimeout"), QStringLiteral("querytimeout"), QStringLiteral("indexpath")});
        settings.browseTimeout = Unsigned(QStringLiteral("browsetimeout"));
        settings.queryTimeout = Unsigned(QStringLiteral("querytimeout"));
        settings.indexPath = Checked(Required(QStringLiteral("indexpath")));
        NoChildren();
    }

    // Returns the name as the catalogue spells it, not as the file does, so the stored names
    // follow the catalogue's spelling.
    QString Parselet()
    {
        const QString name = Required(QStringLiteral("name"));
        const ParseletInfo *parselet = m_catalogue.Find(name);
        if (!parselet)
            Malformed(QStringLiteral("there is no Parselet \"%1\" on this machine").arg(name));
        return parselet->name;
    }

    // The active flag accepts exactly "0" or "1". Duplicates are found by the Key of the catalogue
    // spelling.
    void ReadParselets(Configuration &configuration)
    {
        Attributes({});
        QSet<QString> seen;
        while (NextElement()) {
            if (m_xml.name() != u"parselet")
                Malformed(QStringLiteral("unexpected element <%1> in <parselets>").arg(m_xml.name()));
            Attributes({QStringLiteral("name"), QStringLiteral("active")});
            ParseletSetting setting;
            setting.name = Parselet();
            const QString active = Required(QStringLiteral("active"));
            if (active != u"0" && active != u"1")
                Malformed(QStringLiteral("the attribute \"active\" must be 0 or 1"));
            setting.active = active == u"1";
            if (seen.contains(Key(setting.name)))
                Malformed(QStringLiteral("the Parselet %1 appears twice").arg(setting.name));
            seen.insert(Key(setting.name));
            NoChildren();
            configuration.parselets.push_back(std::move(setting));
        }
    }

    // The extension is stored as the Key of its name. Its <parselet> children are kept in file
    // order, which is the order the Configuration carries. Each child must name a Parselet the
    // catalogue says reads that extension, and may appear only once within its extension.
    void ReadExtensions(Configuration &configuration)
    {
        Attributes({});
        QSet<QString> seen;
        while (NextElement()) {
            if (m_xml.name() != u"extension")
                Malformed(QStringLiteral("unexpected element <%1> in <extensions>").arg(m_xml.name()));
            Attributes({QStringLiteral("name")});
            ExtensionPriority priority;
            priority.extension = Key(Required(QStringLiteral("name")));
            if (priority.extension.isEmpty() || seen.contains(priority.extension))
                Malformed(QStringLiteral("the extension \"%1\" is empty or appears twice").arg(priority.extension));
            seen.insert(priority.extension);
            while (NextElement()) {
                if (m_xml.name() != u"parselet")
                    Malformed(QStringLiteral("unexpected element <%1> in <extension>").arg(m_xml.name()));
                Attributes({QStringLiteral("name")});
                const QString name = Parselet();
                if (!m_catalogue.Find(name)->Reads(priority.extension))
                    Malformed(QStringLiteral("the Parselet %1 does not read *.%2").arg(name, priority.extension));
                if (std::find(priority.parselets.begin(), priority.parselets.end(), name) != priority.parselets.end())
                    Malformed(QStringLiteral("the Parselet %1 appears twice for *.%2").arg(name, priority.extension));
                NoChildren();
                priority.parselets.push_back(name);
            }
            configuration.priorities.push_back(std::move(priority));
        }
    }

    // Builds "file:line:column: message", for example "cfg.xml:12:5: unexpected text", from the
    // reader's current position. Because the function is [[noreturn]], callers may end without
    // returning a value after it.
    [[noreturn]] void Malformed(const QString &what)
    {
        ref::Fail(status::FileMalformed, QStringLiteral("%1:%2:%3: %4")
                                             .arg(m_file)
                                             .arg(m_xml.lineNumber())
                                             .arg(m_xml.columnNumber())
                                             .arg(what)
                                             .toStdU16String());
    }

    QString m_file;
    QXmlStreamReader m_xml;
    const CatalogueInfo &m_catalogue;
    QSet<QString> m_paths;
};

// Writes all four attributes even when they are empty. Reader treats an empty attribute the same
// as a missing one, so the file reads back to the same Folder.
void WriteFolder(QXmlStreamWriter &xml, const Folder &folder)
{
    xml.writeAttribute(QStringLiteral("path"), folder.path);
    xml.writeAttribute(QStringLiteral("clientpath"), folder.clientPath);
    xml.writeAttribute(QStringLiteral("alias"), folder.alias);
    xml.writeAttribute(QStringLiteral("tag"), folder.tag);
}

// Always writes all five sections, even empty ones, in a fixed order. No value is checked here, so
// a Configuration that Reader would reject is written out as it stands.
void WriteConfiguration(QXmlStreamWriter &xml, const Configuration &configuration)
{
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("sorvikconfiguration"));
    xml.writeAttribute(QStringLiteral("format"), QStringLiteral("1"));

    xml.writeStartElement(QStringLiteral("searchareas"));
    for (const SearchArea &area : configuration.areas) {
        xml.writeStartElement(QStringLiteral("searcharea"));
        WriteFolder(xml, area);
        for (const Folder &folder : area.excluded) {
            xml.writeStartElement(QStringLiteral("excludedfolder"));
            WriteFolder(xml, folder);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();

    const Settings &settings = configuration.settings;
    xml.writeStartElement(QStringLiteral("indexer"));
    xml.writeAttribute(QStringLiteral("idletime"), QString::number(settings.idleTime));
    xml.writeAttribute(QStringLiteral("filetimeout"), QString::number(settings.fileTimeout));
    xml.writeAttribute(QStringLiteral("changetrigger"), QString::number(settings.changeTrigger));
    xml.writeAttribute(QStringLiteral("triggerscope"), QString::number(settings.triggerScope));
    xml.writeAttribute(QStringLiteral("triggerevents"), QString::number(settings.triggerEvents));
    xml.writeAttribute(QStringLiteral("schedulekind"), QString::number(settings.scheduleKind));
    xml.writeAttribute(QStringLiteral("scheduletime"), FormatTime(settings.scheduleTime));
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("advanced"));
    xml.writeAttribute(QStringLiteral("browsetimeout"), QString::number(settings.browseTimeout));
    xml.writeAttribute(QStringLiteral("querytimeout"), QString::number(settings.queryTimeout));
    xml.writeAttribute(QStringLiteral("indexpath"), settings.indexPath);
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("parselets"));
    for (const ParseletSetting &parselet : configuration.parselets) {
        xml.writeStartElement(QStringLiteral("parselet"));
        xml.writeAttribute(QStringLiteral("name"), parselet.name);
        xml.writeAttribute(QStringLiteral("active"), parselet.active ? QStringLiteral("1") : QStringLiteral("0"));
        xml.writeEndElement();
    }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("extensions"));
    for (const ExtensionPriority &priority : configuration.priorities) {
        xml.writeStartElement(QStringLiteral("extension"));
        xml.writeAttribute(QStringLiteral("name"), priority.extension);
        for (const QString &name : priority.parselets) {
            xml.writeStartElement(QStringLiteral("parselet"));
            xml.writeAttribute(QStringLiteral("name"), name);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();

    xml.writeEndElement();
    xml.writeEndDocument();
}

} // namespace

// Checking the size first avoids reading an oversized file. Reading kMaxFileBytes + 1 bytes means
// a file that grew after the check still yields more than the cap, and ParseConfiguration rejects
// it.
Configuration ReadConfigurationFile(const QString &file, const CatalogueInfo &catalogue)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        ref::Fail(status::FileUnreadable,
                  QStringLiteral("%1 cannot be read: %2").arg(file, input.errorString()).toStdU16String());
    if (input.size() > kMaxFileBytes)
        ref::Fail(status::FileMalformed,
                  QStringLiteral("%1 is larger than %2 bytes").arg(file).arg(kMaxFileBytes).toStdU16String());
    const QByteArray bytes = input.read(kMaxFileBytes + 1);
    if (input.error() != QFileDevice::NoError)
        ref::Fail(status::FileUnreadable,
                  QStringLiteral("%1 cannot be read: %2").arg(file, input.errorString()).toStdU16String());
    return ParseConfiguration(file, bytes, catalogue);
}

// Applies the same cap to bytes from any source, not only to those read from a file.
Configuration ParseConfiguration(const QString &file, const QByteArray &bytes, const CatalogueInfo &catalogue)
{
    if (bytes.size() > kMaxFileBytes)
        ref::Fail(status::FileMalformed,
                  QStringLiteral("%1 is larger than %2 bytes").arg(file).arg(kMaxFileBytes).toStdU16String());
    return Reader(file, bytes, catalogue).Read();
}

// QXmlStreamWriter on a QByteArray writes UTF-8 by default.
QByteArray SerializeConfiguration(const Configuration &configuration)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    WriteConfiguration(xml, configuration);
    return bytes;
}

void WriteConfigurationFile(const QString &file, const Configuration &configuration)
{
    const QByteArray bytes = SerializeConfiguration(configuration);
    // Unbuffered, so that a write cut short (a full disk) shows in its count:
    // through the buffer it went unnoticed and half a file replaced the old.
    QSaveFile output(file);
    const bool written = output.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        && output.write(bytes) == bytes.size();
    // The error text is captured before cancelWriting so that a failed open or short write is
    // reported with its own message. When the write succeeded, the message comes from commit
    // instead.
    const QString error = output.errorString();
    if (!written)
        output.cancelWriting();
    if (!written || !output.commit())
        ref::Fail(status::FileWriteFailed,
                  QStringLiteral("%1 cannot be written: %2").arg(file, written ? output.errorString() : error)
                      .toStdU16String());
}

} // namespace sorvik::rovo
