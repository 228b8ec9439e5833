// What the Parselets and File Extensions pages take from the data-store
// library themselves, on the reference library: its configuration with the
// Parselet catalogue, and string containers of names.

#include "entry/errors/statuscall.h"
#include "serverlibs/datastore.h"
#include "serverlibs/objectcall.h"
#include "serverlibs/searchareas.h"
#include "support/referencestore.h"

#include <gtest/gtest.h>

namespace {

namespace serverlibs = cv::vek::rovo::serverlibs;
using cv::krn::WString;
using testsupport::Lines;
using testsupport::Narrow;

class DataStore : public testsupport::ReferenceStore
{};

TEST_F(DataStore, TheConfigurationHoldsTheParseletCatalogue)
{
    const auto configuration = serverlibs::DataStoreConfiguration();
    ASSERT_TRUE(configuration);
    EXPECT_EQ(cv::vek::CallWithStatus([&](std::int32_t *status) { return configuration->GetName(status); }),
              u"cv.vek.config.datastore");
    const auto manager =
        serverlibs::AdoptWithStatus([&](std::int32_t *status) { return configuration->GetDataStoreManager(status); });
    const auto catalogue =
        serverlibs::AdoptWithStatus([&](std::int32_t *status) { return manager->GetStoreTypes(status); });
    const auto names = serverlibs::AdoptWithStatus(
        [&](std::int32_t *status) { return catalogue->ListStoreTypes(WString(), WString(), status); });
    Lines listed;
    for (const WString &name : serverlibs::Texts(names.get()))
        listed.push_back(Narrow(name));
    EXPECT_EQ(listed.size(), 13u);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "qdm"), listed.end());
}

TEST_F(DataStore, AContainerHoldsExactlyTheNamesInTheirOrder)
{
    const std::vector<WString> names{WString(u"CSV"), WString(u"qdm"), WString(u"CSV")};
    const auto container = serverlibs::StringContainer(names);
    ASSERT_TRUE(container);
    Lines held;
    for (const WString &name : serverlibs::Texts(container.get()))
        held.push_back(Narrow(name));
    EXPECT_EQ(held, (Lines{"CSV", "qdm", "CSV"}));
    EXPECT_EQ(serverlibs::Texts(serverlibs::StringContainer({}).get()).size(), 0u);
}

} // namespace
