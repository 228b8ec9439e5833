/*
 * Tests the two server library bindings, VekexLibrary and RovoApiLibrary, against libraries in the
 * folders that ScopedLibraryFolders sets, and reads each library's FakeState to see which calls
 * reached it. A binding counts its uses: the first TakeUse loads the library, every use calls
 * Init, a release calls Cleanup, and the last release unloads it. OpenSorvik,
 * DataStoreConfiguration and StringContainer are driven through both bindings. The
 * OpenSorvikWithFakes fixture holds a use of each binding from SetUp to TearDown, and TearDown
 * checks that no created object is still live. KindOfConnection is checked on connection texts
 * alone.
 */
#include "serverlibs/datastore.h"
#include "serverlibs/libraryuse.h"
#include "serverlibs/opensorvik.h"
#include "serverlibs/searchareas.h"
#include "serverlibs/testlibraries.h"
#include "sorvik/vekexception.h"

#include <gtest/gtest.h>

namespace cv::vek::rovo::serverlibs {
namespace {

using testsupport::FakeStateOf;
using testsupport::IsLoaded;
using testsupport::ScopedLibraryFolders;

// Runs f and returns the Exception it throws, so a test can check Code and Message. If f returns
// normally, the result has code 0 and a "nothing thrown" message, which fails any check for a
// nonzero code. Exceptions of other types are not caught here.
template <typename F>
Exception Caught(F &&f)
{
    try {
        f();
    } catch (const Exception &e) {
        return e;
    }
    return Exception(0, krn::WString(u"nothing thrown"));
}

// Both bindings count uses alike when seen from one thread.
template <typename Binding>
void ExpectCountedUses(const std::string &path)
{
    // Each binding type goes through the same sequence, and the library at path must be loaded
    // exactly while at least one use is held.
    Binding binding;
    binding.TakeUse();
    binding.TakeUse();
    ASSERT_TRUE(IsLoaded(path));
    FakeState *state = FakeStateOf(path);
    EXPECT_EQ(state->initCalls.load(), 2) << "every use calls Init";
    // Going from two uses to one runs Cleanup once but keeps the library loaded.
    binding.ReleaseUse();
    EXPECT_EQ(state->cleanupCalls.load(), 1);
    EXPECT_TRUE(IsLoaded(path)) << "one use is still held";
    binding.ReleaseUse();
    EXPECT_FALSE(IsLoaded(path)) << "the last release unloads";
    // A third release finds the count already at 0, and the count must stay at 0 rather than go
    // below it.
    binding.ReleaseUse();
    EXPECT_EQ(binding.UseCount(), 0u) << "a release without a use changes nothing";
    // Unloading leaves the binding reusable: a new use loads the library again.
    binding.TakeUse();
    EXPECT_TRUE(IsLoaded(path)) << "a later use loads again";
    binding.ReleaseUse();
}

TEST(ServerLibraryUses, LoadOnTheFirstUseAndUnloadAfterTheLast)
{
    // Both folders point at the complete test libraries for the rest of this test's scope.
    const ScopedLibraryFolders folders(FAKE_FULL_DIR, FAKE_FULL_DIR);
    ExpectCountedUses<VekexLibrary>(FAKE_FULL_DIR "/libvekex.so");
    ExpectCountedUses<RovoApiLibrary>(FAKE_FULL_DIR "/librovoApi.so");
}

TEST(ServerLibraryUses, AUseObjectHoldsItsUseForItsLife)
{
    const ScopedLibraryFolders folders(FAKE_FULL_DIR, FAKE_FULL_DIR);
    RovoApiLibrary rovoApi;
    {
        // LibraryUse takes a use when it is constructed and gives it back when it is destroyed, so
        // leaving the block unloads the library.
        const LibraryUse<RovoApiLibrary> use(rovoApi);
        EXPECT_EQ(rovoApi.UseCount(), 1u);
        EXPECT_TRUE(IsLoaded(FAKE_FULL_DIR "/librovoApi.so"));
    }
    EXPECT_EQ(rovoApi.UseCount(), 0u);
    EXPECT_FALSE(IsLoaded(FAKE_FULL_DIR "/librovoApi.so"));
    {
        // RovoApiUse counts on the module-wide binding that RovoApi() returns, not on the local
        // rovoApi.
        const RovoApiUse pageUse;
        EXPECT_EQ(RovoApi().UseCount(), 1u) << "a page's use is one of the module's binding";
    }
    EXPECT_EQ(RovoApi().UseCount(), 0u);
}

TEST(ServerLibraryUses, MissingLibraryOrEntryPointFailsAtTheFirstCallNotBefore)
{
    testsupport::TempDir empty;
    // Runs once with an empty folder, where there is no library, and once with FAKE_PARTIAL_DIR,
    // where entry points are missing. TakeUse must not throw in either case.
    for (const std::string &folder : {empty.path().string(), std::string(FAKE_PARTIAL_DIR)}) {
        const ScopedLibraryFolders folders(folder, folder);
        VekexLibrary vekex;
        RovoApiLibrary rovoApi;
        vekex.TakeUse();
        rovoApi.TakeUse();
        EXPECT_FALSE(IsLoaded(folder + "/librovoApi.so")) << "an incomplete library is not kept";

        // The failure appears only when a call needs the library. OpenSorvik reports the vekex
        // code first, and each binding keeps its own code and message.
        const Exception vekError = Caught([&] { OpenSorvik(krn::WString(), vekex, rovoApi); });
        EXPECT_EQ(vekError.Code(), -1006);
        EXPECT_EQ(vekError.Message(), u"vek not correctly initialized");
        EXPECT_EQ(Caught([&] { vekex.CreateContainer(); }).Code(), -1006);
        const Exception rovoError = Caught([&] { rovoApi.CreateEnvironment(nullptr); });
        EXPECT_EQ(rovoError.Code(), -13001);
        EXPECT_EQ(rovoError.Message(), u"rovo not correctly initialized");
        // These releases balance the uses taken above, even though nothing stayed loaded.
        rovoApi.ReleaseUse();
        vekex.ReleaseUse();
    }
}

// Accepted texts: the first SorvikType element, even after other elements or nested inside one,
// with attributes after a space, tab, newline or carriage return, whose content is exactly
// "valdorn".
TEST(KindOfConnection, OnlyTheFirstSorvikTypeElementWithExactlyValdornCounts)
{
    for (std::u16string_view text :
         {u"<SorvikType>valdorn</SorvikType>", u"<A>x</A><SorvikType>valdorn</SorvikType>",
          u"<C><SorvikType>valdorn</SorvikType></C>", u"<SorvikType a=\"1\">valdorn</SorvikType>",
          u"<SorvikType\ta>valdorn</SorvikType>", u"<SorvikType\na>valdorn</SorvikType>",
          u"<SorvikType\ra>valdorn</SorvikType>"})
        EXPECT_EQ(KindOfConnection(text), SorvikKind::Valdorn) << std::string(text.begin(), text.end());
    // Rejected texts, each giving Desktop: other case in the value or the tag, extra whitespace, a
    // longer tag name, a first element with other content, and an element left unclosed.
    for (std::u16string_view text :
         {u"", u"<SorvikType>Valdorn</SorvikType>", u"<SorvikType> valdorn</SorvikType>",
          u"<sorviktype>valdorn</sorviktype>", u"<SorvikTypeX>valdorn</SorvikTypeX>",
          u"<SorvikType>x</SorvikType><SorvikType>valdorn</SorvikType>", u"<SorvikType>valdorn",
          u"<SorvikType>valdorn</SorvikType"})
        EXPECT_EQ(KindOfConnection(text), SorvikKind::Desktop) << std::string(text.begin(), text.end());
}

// Gives each test a use of both bindings on the complete libraries, so the two FakeState pointers
// can be read throughout the test.
class OpenSorvikWithFakes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_vekex.TakeUse();
        m_rovoApi.TakeUse();
        m_vekexState = FakeStateOf(FAKE_FULL_DIR "/libvekex.so");
        m_rovoApiState = FakeStateOf(FAKE_FULL_DIR "/librovoApi.so");
        // Stops the test if either state is missing, because every test and TearDown dereference
        // both.
        ASSERT_TRUE(m_vekexState && m_rovoApiState);
    }
    void TearDown() override
    {
        // Checked before the releases below, while both uses are still held.
        EXPECT_EQ(m_vekexState->liveObjects, 0) << "everything created is released";
        EXPECT_EQ(m_rovoApiState->liveObjects, 0);
        m_rovoApi.ReleaseUse();
        m_vekex.ReleaseUse();
    }
    // Opens through this fixture's bindings rather than the module-wide ones.
    OpenedSorvik Open(const krn::WString &text) { return OpenSorvik(text, m_vekex, m_rovoApi); }

    ScopedLibraryFolders m_folders{FAKE_FULL_DIR, FAKE_FULL_DIR};
    VekexLibrary m_vekex;
    RovoApiLibrary m_rovoApi;
    FakeState *m_vekexState = nullptr;
    FakeState *m_rovoApiState = nullptr;
};

TEST_F(OpenSorvikWithFakes, EnvironmentKindFollowsTheConnectionText)
{
    const krn::WString text(u"<Server>s</Server><SorvikType>valdorn</SorvikType>");
    OpenedSorvik opened = Open(text);
    EXPECT_TRUE(opened.sorvik);
    EXPECT_EQ(opened.kind, SorvikKind::Valdorn);
    // The kind value recorded for a Valdorn text, 84, differs from the one recorded for an empty
    // text, 82, while the name and version stay the same.
    EXPECT_EQ(m_vekexState->lastKind, 84);
    EXPECT_EQ(m_vekexState->lastName, u"");
    EXPECT_EQ(m_vekexState->lastVersion, 75504568u);
    EXPECT_EQ(m_rovoApiState->dataStoreKind, 84) << "the server environment is built on that data store";
    EXPECT_EQ(m_rovoApiState->lastConnection, text.view());
    // One rovo object stays live because opened still holds its Sorvik object.
    EXPECT_EQ(m_rovoApiState->liveObjects, 1) << "both environments are released";

    // Reassigning opened gives up the first Sorvik object. An empty text opens the desktop kind.
    opened = Open(krn::WString());
    EXPECT_EQ(opened.kind, SorvikKind::Desktop);
    EXPECT_EQ(m_vekexState->lastKind, 82);
}

TEST_F(OpenSorvikWithFakes, LibraryStatusArrivesAsThatCodeAndNothingLeaks)
{
    // A nonzero status from vekex comes out as an Exception that carries that same code.
    m_vekexState->failStatus = 17;
    EXPECT_EQ(Caught([&] { Open(krn::WString()); }).Code(), 17);
    // At each stage, a null result with no status gives an empty sorvik rather than an exception,
    // and a failing status throws with that code and an empty message. TearDown then confirms that
    // nothing created before the failure leaked.
    for (int pass : {0, 1}) { // the server environment, then the Sorvik object
        m_rovoApiState->passCreations = pass;
        m_rovoApiState->returnNull = true;
        EXPECT_FALSE(Open(krn::WString()).sorvik);
        m_rovoApiState->passCreations = pass;
        m_rovoApiState->failStatus = -21005;
        const Exception e = Caught([&] { Open(krn::WString()); });
        EXPECT_EQ(e.Code(), -21005);
        EXPECT_TRUE(e.Message().empty());
    }
    // The fake Sorvik object has neither view nor editor.
    const SorvikOpener open = [&](const krn::WString &text) { return Open(text).sorvik; };
    const Exception missing = Caught([&] { OpenConfiguration(open, krn::WString()); });
    EXPECT_EQ(missing.Code(), -800);
    EXPECT_TRUE(missing.Message().view().ends_with(u"): out of memory"));
}

TEST_F(OpenSorvikWithFakes, TheDataStoreConfigurationComesFromTheDesktopEnvironment)
{
    // The configuration is read through a desktop environment: the recorded kind, name and version
    // match those of the empty-text Open.
    EXPECT_FALSE(DataStoreConfiguration(m_vekex)) << "the fake environment has none";
    EXPECT_EQ(m_vekexState->lastKind, 82);
    EXPECT_EQ(m_vekexState->lastName, u"");
    EXPECT_EQ(m_vekexState->lastVersion, 75504568u);
    m_vekexState->failStatus = -20003;
    EXPECT_EQ(Caught([&] { DataStoreConfiguration(m_vekex); }).Code(), -20003);
    // StringContainer with an empty argument reaches a library that returns no container, which
    // gives code -800.
    EXPECT_EQ(Caught([&] { StringContainer({}, m_vekex); }).Code(), -800) << "a library that hands out no container";
}

} // namespace
} // namespace cv::vek::rovo::serverlibs
