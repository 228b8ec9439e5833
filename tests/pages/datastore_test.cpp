// What the Parselets and File Extensions pages take from the data-store
// library themselves, on the reference library: the Parselet catalogue of its
// configuration, and string containers of names.

#include "serverlibs/datastore.h"
#include "serverlibs/parseletcatalogue.h"
#include "serverlibs/searchareas.h"
#include "support/referencestore.h"

#include <gtest/gtest.h>

namespace {

namespace serverlibs = cv::vek::rovo::serverlibs;
using cv::krn::WString;
using testsupport::Lines;
using testsupport::Narrow;

// The fixture adds nothing to testsupport::ReferenceStore, so each test runs on whatever
// configuration that fixture provides.
class DataStore : public testsupport::ReferenceStore
{};

TEST_F(DataStore, AContainerHoldsExactlyTheNamesInTheirOrder)
{
    // The repeated "CSV" checks that a container keeps duplicates and the order they were given
    // in, rather than collapsing or sorting them.
    const std::vector<WString> names{WString(u"CSV"), WString(u"qdm"), WString(u"CSV")};
    const auto container = serverlibs::StringContainer(names);
    ASSERT_TRUE(container);
    Lines held;
    for (const WString &name : serverlibs::Texts(container.get()))
        held.push_back(Narrow(name));
    EXPECT_EQ(held, (Lines{"CSV", "qdm", "CSV"}));
    // An empty list still yields a container, and reading it back gives no texts at all.
    EXPECT_EQ(serverlibs::Texts(serverlibs::StringContainer({}).get()).size(), 0u);
}

TEST_F(DataStore, TheCatalogueAsThePagesReadIt)
{
    const auto configuration = serverlibs::DataStoreConfiguration();
    ASSERT_TRUE(configuration);
    Lines storeTypes;
    serverlibs::ForEachIndexingStoreType(*configuration, [&](const serverlibs::StoreTypeElement &storeType) {
        // Each store type becomes one line: name, model, comma-joined extensions and icon size in
        // bytes, so one string comparison checks all four fields.
        storeTypes.push_back(storeType.name.toStdString() + " " + storeType.model.toStdString() + " " +
                             storeType.extensions.join(',').toStdString() + " " +
                             std::to_string(storeType.icon.size()));
    });
    ASSERT_EQ(storeTypes.size(), 11u) << "neither the system type nor the one without import";
    // rfind at position 0 is a prefix test: only the name, model and extensions are fixed here,
    // not the size of qdm's icon.
    EXPECT_EQ(storeTypes[0].rfind("qdm QDM_1_Native qdm,qdx ", 0), 0u) << storeTypes[0];
    EXPECT_EQ(storeTypes[5], "TextTable QDM_1_Text asc,prn,txt 0") << "lower case, in order, without its icon";
    EXPECT_EQ(storeTypes[7], "Spreadsheet QDM_1_Sheet csv,ods,txt,xlsx 89") << "the bytes as they are";

    // csv and txt belong to several store types, yet each appears once in this sorted list.
    const QStringList extensions = serverlibs::CatalogueExtensions(*configuration);
    EXPECT_EQ(extensions.join(',').toStdString(),
              "aiff,asc,bin,blog,csv,h5,hdf5,mat,mf4,ods,prn,qdm,qdms,qdx,qjx,raw,txt,wav,xlsx")
        << "every store type's, each once";

    // The first four bytes are the PNG signature. A type without an icon (TextTable) and a key
    // that matches nothing both give an empty array.
    EXPECT_EQ(serverlibs::StoreTypeIcon(*configuration, QStringLiteral("csv")).left(4), QByteArray("\x89PNG"));
    EXPECT_TRUE(serverlibs::StoreTypeIcon(*configuration, QStringLiteral("TextTable")).isEmpty());
    EXPECT_TRUE(serverlibs::StoreTypeIcon(*configuration, QStringLiteral("nope")).isEmpty());
    // ExtensionKey drops a leading "*." and lowercases, so "*.TXT" becomes "txt" and "Mf4" becomes
    // "mf4".
    EXPECT_EQ(serverlibs::ExtensionKey(QStringLiteral("*.TXT")), QStringLiteral("txt"));
    EXPECT_EQ(serverlibs::ExtensionKey(QStringLiteral("Mf4")), QStringLiteral("mf4"));
}

} // namespace
