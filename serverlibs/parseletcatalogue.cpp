/*
 * Reads the Parselet catalogue from a data-store configuration by two routes. The query interface
 * selects store-type elements by path and reads their name, model, icon and file filters. The
 * data-store manager's store-type catalogue supplies file patterns for the full extension list.
 * Extensions pass through ExtensionKey into a case-ignoring set, so each appears once, in sorted
 * order. Icons that are missing, empty, over 1 MiB or unreadable become empty arrays; other
 * library failures raise.
 */
#include "serverlibs/parseletcatalogue.h"

#include "krn/nocase.h"
#include "serverlibs/objectcall.h"
#include "serverlibs/searchareas.h"
#include "sorvik/wstringqt.h"

#include <QLocale>

#include <set>

namespace cv::vek::rovo::serverlibs {

namespace {

using cv::krn::FromQString;
using cv::krn::RefPtr;
using cv::krn::ToQString;
using cv::krn::WString;
using cv::vekex::IVekQuery;

// The query path keeps only store types whose system attribute is 0 and whose importsupported
// attribute is 1.
constexpr char16_t kIndexingStoreTypes[] = u"/#data_store_manager.storetypes(system=0 importsupported=1)";
constexpr char16_t kFileFilters[] = u"filefilters";
// Bigger is no icon: it is shown with the default one rather than copied.
constexpr std::uint32_t kMaxIconBytes = 1024 * 1024;

using ExtensionSet = std::set<QString, cv::krn::LessNoCase>;

// Null when the object does not answer the query interface.
RefPtr<IVekQuery> QueryOf(IUnknown *object)
{
    // As with any QueryInterface, the pointer comes back already referenced, which is why it is
    // adopted rather than referenced again.
    void *query = nullptr;
    // A null object and a failed QueryInterface both give a null pointer, never an exception.
    if (!object || FAILED(object->QueryInterface(cv::vekex::IID_IVekQuery, &query)))
        return {};
    return RefPtr<IVekQuery>::Adopt(static_cast<IVekQuery *>(query));
}

QString TextAttribute(IVekQuery &element, const char16_t *name)
{
    return ToQString(
        CallWithStatus([&](std::int32_t *status) { return element.GetTextAttribute(WString(name), status); }));
}

// An icon that cannot be had is no icon: the store type shows the default one.
QByteArray IconOf(IVekQuery &element)
{
    try {
        const auto value =
            AdoptWithStatus([&](std::int32_t *status) { return element.GetAttribute(WString(u"icon"), status); });
        // Rejects a missing value, zero size, a size over kMaxIconBytes (1048576) and a null data
        // pointer. For example, a 2 MiB icon yields an empty array.
        if (!value || value->GetSize() == 0 || value->GetSize() > kMaxIconBytes || !value->GetData())
            return {};
        return QByteArray(reinterpret_cast<const char *>(value->GetData()), qsizetype(value->GetSize()));
    } catch (const Exception &) {
        return {};
    }
}

void Insert(ExtensionSet &extensions, const QString &extension)
{
    QString key = ExtensionKey(extension);
    // Empty keys, such as the one "*." gives, are dropped.
    if (!key.isEmpty())
        extensions.insert(std::move(key));
}

QStringList ListOf(const ExtensionSet &extensions)
{
    // The set is already free of duplicates and in case-ignoring order, and the list keeps that
    // order.
    return QStringList(extensions.begin(), extensions.end());
}

ExtensionSet FileFilterExtensions(IVekQuery &element)
{
    ExtensionSet extensions;
    const auto filters =
        AdoptWithStatus([&](std::int32_t *status) { return element.SelectElements(WString(kFileFilters), status); });
    // A null filter list counts as zero filters.
    const std::uint32_t count = filters ? filters->GetCount() : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto filter = AdoptWithStatus([&](std::int32_t *status) { return filters->GetAt(i, status); });
        // Filter elements without the query interface are skipped without raising.
        if (const RefPtr<IVekQuery> query = QueryOf(filter.get()))
            Insert(extensions, TextAttribute(*query, u"extension"));
    }
    return extensions;
}

} // namespace

QString ExtensionKey(QString extension)
{
    // Only a leading "*." is removed: "*.TXT" becomes "txt", while ".Doc" keeps its dot and
    // becomes ".doc".
    if (extension.startsWith(QLatin1String("*.")))
        extension.remove(0, 2);
    // Lower-casing follows the default QLocale, so the same extension can give different keys
    // under different locales.
    return QLocale().toLower(extension);
}

void ForEachIndexingStoreType(cv::vekex::IConfiguration &configuration,
                              const std::function<void(const StoreTypeElement &)> &visit)
{
    const RefPtr<IVekQuery> root = QueryOf(&configuration);
    // A configuration without the query interface yields no store types and makes no call to
    // visit.
    if (!root)
        return;
    const auto elements = AdoptWithStatus(
        [&](std::int32_t *status) { return root->SelectElements(WString(kIndexingStoreTypes), status); });
    const std::uint32_t count = elements ? elements->GetCount() : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto element = AdoptWithStatus([&](std::int32_t *status) { return elements->GetAt(i, status); });
        const RefPtr<IVekQuery> query = QueryOf(element.get());
        if (!query)
            continue;
        StoreTypeElement storeType;
        // Name and model reads raise on failure and end the walk; only the icon read swallows its
        // failure.
        storeType.name = TextAttribute(*query, u"name");
        storeType.extensions = ListOf(FileFilterExtensions(*query));
        storeType.icon = IconOf(*query);
        storeType.model = TextAttribute(*query, u"model");
        // visit receives a reference to a local that is rebuilt for each element, so it must copy
        // whatever it keeps.
        visit(storeType);
    }
}

QStringList CatalogueExtensions(cv::vekex::IConfiguration &configuration)
{
    // Uses the manager's catalogue instead of the query path of ForEachIndexingStoreType. A
    // missing manager or catalogue gives an empty list.
    const auto manager =
        AdoptWithStatus([&](std::int32_t *status) { return configuration.GetDataStoreManager(status); });
    const auto catalogue = manager
                               ? AdoptWithStatus([&](std::int32_t *status) { return manager->GetStoreTypes(status); })
                               : RefPtr<cv::vekex::IStoreTypeCatalogue>();
    if (!catalogue)
        return {};
    const auto names =
        AdoptWithStatus([&](std::int32_t *status) { return catalogue->ListStoreTypes(WString(), WString(), status); });
    ExtensionSet extensions;
    for (const WString &name : Texts(names.get())) {
        const auto storeType =
            AdoptWithStatus([&](std::int32_t *status) { return catalogue->GetStoreType(name, status); });
        // A listed name for which the catalogue returns no store type is skipped.
        if (!storeType)
            continue;
        const auto patterns = AdoptWithStatus([&](std::int32_t *status) { return storeType->GetFilePatterns(status); });
        // Patterns from all store types share one set, so "*.PDF" in one type and "*.pdf" in
        // another both end up as a single "pdf".
        for (const WString &pattern : Texts(patterns.get()))
            Insert(extensions, ToQString(pattern));
    }
    return ListOf(extensions);
}

QByteArray StoreTypeIcon(cv::vekex::IConfiguration &configuration, const QString &name)
{
    const RefPtr<IVekQuery> root = QueryOf(&configuration);
    if (!root)
        return {};
    // Selects one element by name. For example, the name Foo gives
    // /#data_store_manager.storetypes(name='Foo').
    const WString path = FromQString(QStringLiteral("/#data_store_manager.storetypes(name='%1')").arg(name));
    const auto element = AdoptWithStatus([&](std::int32_t *status) { return root->SelectElement(path, status); });
    const RefPtr<IVekQuery> query = QueryOf(element.get());
    // No element, or an element without the query interface, gives an empty array, as does any
    // failure IconOf catches.
    return query ? IconOf(*query) : QByteArray();
}

} // namespace cv::vek::rovo::serverlibs
