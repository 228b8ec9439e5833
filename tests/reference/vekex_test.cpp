// The data-store library through its entry points: the shipped catalogue,
// the selections the Parselets and File Extensions pages make, containers,
// and the refusal of broken catalogues.

#include "tests/reference/referencelibs.h"
#include "support/scopedenv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

using namespace reftest;
using cv::vekex::IVekQuery;

class Vekex : public ::testing::Test
{
protected:
    // Init runs before each test and cleanup after it, so every test starts with the library newly
    // initialised and its static helpers below wrap the calls that report through a status
    // pointer.
    void SetUp() override { VekexLibrary().init(); }
    void TearDown() override { VekexLibrary().cleanup(); }

    // The environment reference is held only for this call; the configuration is looked up by its
    // fixed name with flags 0, and the returned pointer is adopted into the RefPtr handed back.
    static RefPtr<cv::vekex::IConfiguration> Configuration()
    {
        auto environment = DataStoreEnvironment();
        return RefPtr<cv::vekex::IConfiguration>::Adopt(Ok([&](std::int32_t *status) {
            return environment->GetConfiguration(WString(u"cv.vek.config.datastore"), 0, status);
        }));
    }

    // EXPECT rather than ASSERT: a missing interface records a failure and the helper still
    // returns, wrapping the pointer as QueryInterface left it (null as it starts).
    static RefPtr<IVekQuery> Query(IUnknown *object)
    {
        void *query = nullptr;
        EXPECT_EQ(object->QueryInterface(cv::vekex::IID_IVekQuery, &query), S_OK);
        return RefPtr<IVekQuery>::Adopt(static_cast<IVekQuery *>(query));
    }

    // Reads one text attribute of a node and gives it as UTF-8 so it compares with plain string
    // literals.
    static std::string Text(IVekQuery *node, const char16_t *attribute)
    {
        return Utf8(Ok([&](std::int32_t *status) { return node->GetTextAttribute(WString(attribute), status); }));
    }

    // Copies the elements in index order; with a count of 0 GetElements is never read, which
    // matters for an empty list whose element pointer is null, as the SQL patterns below show.
    static std::vector<std::string> Names(cv::vekex::IStringList *list)
    {
        std::vector<std::string> names;
        for (std::uint32_t i = 0; i < list->GetCount(); ++i)
            names.push_back(Utf8(list->GetElements()[i]));
        return names;
    }

    // The library keeps the text of its latest error; tests only search it for fragments such as a
    // file name or the word position.
    static std::string LastError()
    {
        WString text;
        VekexLibrary().lastError(&text);
        return Utf8(text);
    }
};

TEST_F(Vekex, TheShippedCatalogueDescribesThirteenParselets)
{
    auto configuration = Configuration();
    auto manager = RefPtr<cv::vekex::IDataStoreManager>::Adopt(
        Ok([&](std::int32_t *status) { return configuration->GetDataStoreManager(status); }));
    auto catalogue = RefPtr<cv::vekex::IStoreTypeCatalogue>::Adopt(
        Ok([&](std::int32_t *status) { return manager->GetStoreTypes(status); }));
    // With both filters empty, ListStoreTypes returns every store type, in catalogue order.
    auto all = RefPtr<cv::vekex::IStringList>::Adopt(
        Ok([&](std::int32_t *status) { return catalogue->ListStoreTypes(WString(), WString(), status); }));
    EXPECT_EQ(Names(all.get()), (std::vector<std::string>{"qdm", "qdms", "SQL", "Annotations", "CSV", "TextTable",
                                                          "WaveAudio", "Spreadsheet", "HDF5", "BusLogger",
                                                          "MatrixStore", "LegacyBinary", "IndexJournal"}));

    // Three Parselets read text files, one of them declaring the extension in capitals.
    auto txt = RefPtr<cv::vekex::IStringList>::Adopt(
        Ok([&](std::int32_t *status) { return catalogue->ListStoreTypes(WString(), WString(u"txt"), status); }));
    // Extension matching ignores case: TextTable declares "*.TXT" (checked below) yet is listed
    // for "txt".
    EXPECT_EQ(Names(txt.get()), (std::vector<std::string>{"CSV", "TextTable", "Spreadsheet"}));

    // Name lookup ignores case as well: "texttable" finds the type listed as TextTable.
    auto textTable = RefPtr<cv::vekex::IStoreTypeDescription>::Adopt(
        Ok([&](std::int32_t *status) { return catalogue->GetStoreType(WString(u"texttable"), status); }));
    auto patterns = RefPtr<cv::vekex::IStringList>::Adopt(
        Ok([&](std::int32_t *status) { return textTable->GetFilePatterns(status); }));
    // Patterns keep their declared spelling and order, capitals included.
    EXPECT_EQ(Names(patterns.get()), (std::vector<std::string>{"*.TXT", "*.asc", "*.prn"}));

    auto sql = RefPtr<cv::vekex::IStoreTypeDescription>::Adopt(
        Ok([&](std::int32_t *status) { return catalogue->GetStoreType(WString(u"SQL"), status); }));
    auto none = RefPtr<cv::vekex::IStringList>::Adopt(Ok([&](std::int32_t *status) { return sql->GetFilePatterns(status); }));
    // A type with no file patterns yields an empty list rather than an error, with count 0 and a
    // null element pointer.
    EXPECT_EQ(none->GetCount(), 0u);
    EXPECT_EQ(none->GetElements(), nullptr);

    // An unknown name is reported through the status as NotFound, whereas SelectElement below
    // answers an unknown name with success and a null result.
    EXPECT_EQ(StatusOf([&](std::int32_t *status) { return catalogue->GetStoreType(WString(u"nope"), status); }),
              cv::vekex::status::NotFound);
}

TEST_F(Vekex, SelectionsAnswerWhatTheParseletPagesAsk)
{
    auto configuration = Configuration();
    auto root = Query(configuration.get());

    // Conditions inside the parentheses are separated by a space and must all hold; the result
    // keeps catalogue order, so the expected names are the full listing with two types removed.
    auto listed = RefPtr<cv::vekex::IInstList>::Adopt(Ok([&](std::int32_t *status) {
        return root->SelectElements(WString(u"/#data_store_manager.storetypes(system=0 importsupported=1)"), status);
    }));
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < listed->GetCount(); ++i) {
        auto element = RefPtr<IUnknown>::Adopt(Ok([&](std::int32_t *status) { return listed->GetAt(i, status); }));
        auto query = Query(element.get());
        names.push_back(Text(query.get(), u"name"));
        // find returning npos means the text QDM_1_ appears nowhere in LegacyBinary's model
        // attribute.
        if (names.back() == "LegacyBinary") {
            EXPECT_EQ(Text(query.get(), u"model").find("QDM_1_"), std::string::npos);
        }
        if (names.back() == "TextTable") {
            // The relative path "filefilters" selects the child filters of this one node, one per
            // declared pattern.
            auto filters = RefPtr<cv::vekex::IInstList>::Adopt(
                Ok([&](std::int32_t *status) { return query->SelectElements(WString(u"filefilters"), status); }));
            // ASSERT, so GetAt(2) is never tried on a shorter list; index 2 is the third pattern,
            // "*.prn", which surfaces as the bare extension "prn".
            ASSERT_EQ(filters->GetCount(), 3u);
            auto last = RefPtr<IUnknown>::Adopt(Ok([&](std::int32_t *status) { return filters->GetAt(2, status); }));
            auto filter = Query(last.get());
            EXPECT_EQ(Text(filter.get(), u"extension"), "prn");
            EXPECT_EQ(Text(filter.get(), u"userdefined"), "1");
        }
    }
    // The system journal and the store without import support are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"qdm", "qdms", "SQL", "Annotations", "CSV", "TextTable", "WaveAudio",
                                               "Spreadsheet", "HDF5", "BusLogger", "LegacyBinary"}));
    // Eleven elements take indices 0 to 10, so index 11 is the first one refused with OutOfRange.
    EXPECT_EQ(StatusOf([&](std::int32_t *status) { return listed->GetAt(11, status); }), cv::vekex::status::OutOfRange);

    // The File Extensions page fetches icons by name.
    auto qdm = RefPtr<IUnknown>::Adopt(Ok([&](std::int32_t *status) {
        return root->SelectElement(WString(u"/#data_store_manager.storetypes(name='qdm')"), status);
    }));
    ASSERT_TRUE(qdm);
    auto icon = RefPtr<cv::vekex::IByteValue>::Adopt(
        Ok([&](std::int32_t *status) { return Query(qdm.get())->GetAttribute(WString(u"icon"), status); }));
    // More than 8 bytes guarantees that bytes 1 to 3 exist; in a PNG signature those bytes spell
    // "PNG" in ASCII.
    ASSERT_GT(icon->GetSize(), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(icon->GetData()) + 1, 3), "PNG");

    auto sql = RefPtr<IUnknown>::Adopt(Ok([&](std::int32_t *status) {
        return root->SelectElement(WString(u"/#data_store_manager.storetypes(name='SQL')"), status);
    }));
    auto noIcon = RefPtr<cv::vekex::IByteValue>::Adopt(
        Ok([&](std::int32_t *status) { return Query(sql.get())->GetAttribute(WString(u"icon"), status); }));
    // A type without an icon answers with an empty value, not a failed status.
    EXPECT_EQ(noIcon->GetSize(), 0u);

    // Ok means the call itself succeeds; the lack of a match shows only as a null result.
    EXPECT_EQ(Ok([&](std::int32_t *status) {
                  return root->SelectElement(WString(u"/#data_store_manager.storetypes(name='absent')"), status);
              }),
              nullptr);
}

TEST_F(Vekex, BadSelectionPathsAndAttributesAreRefused)
{
    auto root = Query(Configuration().get());
    // Each path breaks one rule: an unclosed parenthesis, another root, an unknown condition, a
    // relative path from the root, a non-numeric value, a stray closing parenthesis. Streaming the
    // path into the failure message names the one that slipped through.
    for (const char16_t *path : {u"/#data_store_manager.storetypes(name='qdm'", u"/#other.storetypes",
                                 u"/#data_store_manager.storetypes(colour=red)", u"filefilters",
                                 u"/#data_store_manager.storetypes(system=maybe)", u"/#data_store_manager.storetypes)"}) {
        EXPECT_EQ(StatusOf([&](std::int32_t *status) { return root->SelectElements(WString(path), status); }),
                  cv::vekex::status::InvalidQuery)
            << Utf8(WString(path));
    }
    // Checked once after the loop, so this reads the message left by the last refused path.
    EXPECT_NE(LastError().find("position"), std::string::npos);

    // An unquoted name selects as well as the quoted form used earlier.
    auto qdm = RefPtr<IUnknown>::Adopt(Ok([&](std::int32_t *status) {
        return root->SelectElement(WString(u"/#data_store_manager.storetypes(name=qdm)"), status);
    }));
    // An unknown attribute on a node is NotFound, while an unknown condition inside a path is
    // InvalidQuery.
    EXPECT_EQ(StatusOf([&](std::int32_t *status) {
                  return Query(qdm.get())->GetTextAttribute(WString(u"colour"), status);
              }),
              cv::vekex::status::NotFound);
}

TEST_F(Vekex, ContainersHoldTextsAndValuesApart)
{
    // The container serves as a string list too, so Names reads its texts; assigning three texts
    // replaces the two it was made with rather than appending to them.
    auto container = Container({u"a", u"b"});
    const WString replacement[] = {WString(u"x"), WString(u"y"), WString(u"z")};
    OkVoid([&](std::int32_t *status) { container->AssignFromArray(replacement, 3, status); });
    // Values are kept apart from the texts: after both assignments there are three texts and two
    // values.
    const std::int16_t values[] = {101, -3};
    OkVoid([&](std::int32_t *status) { container->AssignValues(values, 2, status); });
    EXPECT_EQ(Names(container.get()), (std::vector<std::string>{"x", "y", "z"}));
    ASSERT_EQ(container->GetValueCount(), 2u);
    EXPECT_EQ(container->GetValues()[1], -3);
    // A null array with a non-zero count is refused with InvalidArgument.
    EXPECT_EQ(StatusOf([&](std::int32_t *status) { container->AssignFromArray(nullptr, 1, status); }),
              cv::vekex::status::InvalidArgument);
    // Clear empties both parts; a zero sum proves each count is zero.
    container->Clear();
    EXPECT_EQ(container->GetCount() + container->GetValueCount(), 0u);

    auto lists = RefPtr<cv::vekex::IContainerList>::Adopt(
        Ok([](std::int32_t *status) { return VekexLibrary().createContainerList(status); }));
    OkVoid([&](std::int32_t *status) { lists->Append(container.get(), status); });
    // GetAt hands back the very object that was appended, compared by pointer.
    auto back = RefPtr<cv::vekex::IContainer>::Adopt(Ok([&](std::int32_t *status) { return lists->GetAt(0, status); }));
    EXPECT_EQ(back.get(), container.get());
    auto objects = RefPtr<cv::vekex::IInstList>::Adopt(
        Ok([](std::int32_t *status) { return VekexLibrary().createInstList(status); }));
    // Appending null to an object list is refused as well.
    EXPECT_EQ(StatusOf([&](std::int32_t *status) { objects->Append(nullptr, status); }), cv::vekex::status::InvalidArgument);
}

TEST_F(Vekex, EnvironmentsOtherThanTheDefaultAreRefused)
{
    // The first two arguments choose the environment; these two refused choices fail with
    // different statuses, InvalidArgument and NotFound.
    EXPECT_EQ(StatusOf([](std::int32_t *status) { return VekexLibrary().getEnvironment(83, WString(), 0, status); }),
              cv::vekex::status::InvalidArgument);
    EXPECT_EQ(StatusOf([](std::int32_t *status) {
                  return VekexLibrary().getEnvironment(84, WString(u"other"), 0, status);
              }),
              cv::vekex::status::NotFound);
    auto environment = DataStoreEnvironment();
    // The default environment knows the data-store configuration name used by the fixture but not
    // this one.
    EXPECT_EQ(StatusOf([&](std::int32_t *status) {
                  return environment->GetConfiguration(WString(u"cv.vek.config.units"), 0, status);
              }),
              cv::vekex::status::NotFound);
}

// One catalogue case: name labels failure messages, content is written to the file, status is what
// GetConfiguration must report.
struct BrokenCatalogue
{
    const char *name;
    std::string content;
    std::int32_t status;
};

TEST_F(Vekex, BrokenCataloguesGiveAClearErrorAndNoConfiguration)
{
    testsupport::TempDir folder;
    // The smallest accepted catalogue: format 1 with one parselet carrying a name and a model.
    const std::string good = "<parselets format=\"1\"><parselet name=\"a\" model=\"QDM_1_A\"/></parselets>";
    const BrokenCatalogue cases[] = {
        {"not xml", "this is not a catalogue", cv::vekex::status::CatalogueMalformed},
        {"truncated", good.substr(0, good.size() - 8), cv::vekex::status::CatalogueMalformed},
        {"wrong root", "<catalogue format=\"1\"/>", cv::vekex::status::CatalogueMalformed},
        {"unknown format", "<parselets format=\"2\"/>", cv::vekex::status::CatalogueMalformed},
        {"misspelt attribute",
         "<parselets format=\"1\">\n<parselet name=\"a\" model=\"m\"><filefilter extention=\"x\"/></parselet></parselets>",
         cv::vekex::status::CatalogueMalformed},
        {"duplicate name",
         "<parselets format=\"1\"><parselet name=\"a\" model=\"m\"/><parselet name=\"A\" model=\"m\"/></parselets>",
         cv::vekex::status::CatalogueMalformed},
        {"pattern in extension",
         "<parselets format=\"1\"><parselet name=\"a\" model=\"m\"><filefilter extension=\"*.x\"/></parselet></parselets>",
         cv::vekex::status::CatalogueMalformed},
        {"missing icon",
         "<parselets format=\"1\"><parselet name=\"a\" model=\"m\" icon=\"gone.png\"/></parselets>",
         cv::vekex::status::CatalogueUnreadable},
    };
    const std::string path = folder.file("catalogue.xml").string();
    // The variable points the library at this test's catalogue file for the rest of the test; one
    // environment is then reused for every case.
    testsupport::ScopedEnv override("CORVANE_VEKEX_CATALOGUE", path);
    auto environment = DataStoreEnvironment();
    for (const BrokenCatalogue &broken : cases) {
        // The temporary stream truncates, writes and closes at the end of the statement, so the
        // file is complete before the library reads it.
        std::ofstream(path, std::ios::trunc) << broken.content;
        // Called directly rather than through Ok or StatusOf so both the status and the returned
        // pointer can be checked; status starts at 0.
        std::int32_t status = 0;
        auto *configuration = environment->GetConfiguration(WString(u"cv.vek.config.datastore"), 0, &status);
        EXPECT_EQ(status, broken.status) << broken.name;
        EXPECT_EQ(configuration, nullptr) << broken.name;
        // The error text must name the file, and the failure message prints the text actually
        // given.
        EXPECT_NE(LastError().find("catalogue.xml"), std::string::npos) << broken.name << ": " << LastError();
    }
    // Line and column say where it breaks.
    std::ofstream(path, std::ios::trunc) << cases[4].content;
    // Only the error text matters here; the returned status is discarded.
    StatusOf([&](std::int32_t *status) {
        return environment->GetConfiguration(WString(u"cv.vek.config.datastore"), 0, status);
    });
    EXPECT_NE(LastError().find("catalogue.xml:2:"), std::string::npos) << LastError();

    // Once repaired, the same environment reads it.
    std::ofstream(path, std::ios::trunc) << good;
    auto configuration = RefPtr<cv::vekex::IConfiguration>::Adopt(Ok([&](std::int32_t *status) {
        return environment->GetConfiguration(WString(u"cv.vek.config.datastore"), 0, status);
    }));
    EXPECT_TRUE(configuration);
}

} // namespace
