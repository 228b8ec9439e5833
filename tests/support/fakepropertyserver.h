#pragma once

// The custom-property side of a running server, in memory, behind a Sorvik
// object: per level its properties with their occurrences and optimization
// states, the optimized properties no longer in the index, the indexing
// progress, an occurrence count that runs for a number of questions, and an
// optimization editor whose Commit changes the states. Wrap its Sorvik in a
// spy (SpyOn) to see the calls and to make chosen ones fail. Its string
// lists come from the data-store library, so a ReferenceStore fixture must
// have loaded it.

#include "sorvik/refcounted.h"
#include "sorvik/rovoapi.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class FakePropertyServer final
{
public:
    struct Property
    {
        std::u16string name;
        std::uint32_t occurrences = 1;
        std::uint32_t state = cv::rovo::kNotOptimized;
    };
    struct Level
    {
        std::vector<Property> properties; // in the order the list gives them
        // Optimized, but no longer in the index: name and state.
        std::map<std::u16string, std::int16_t> stale;
    };
    struct Data
    {
        std::map<std::u16string, Level> levels; // by level key ("sorvik_root", ...)
        std::uint32_t done = 0;
        std::uint32_t total = 0;
        // How often IsCountingOccurrences answers true after a start.
        int countingAnswers = 0;
        int countingLeft = 0;
        // The occurrences a finished count leaves, by level and name.
        std::map<std::u16string, std::map<std::u16string, std::uint32_t>> counted;
        std::map<std::u16string, std::u16string> displayNames{
            {u"file", u"File"}, {u"qdm_channelgroup", u"Channel Group"}, {u"qdm_channel", u"Channel"}};
        std::u16string sorvikName = u"Lab";
        int commits = 0;
    };

    FakePropertyServer();

    Data &operator*() const { return *m_data; }
    Data *operator->() const { return m_data.get(); }

    // A Sorvik object of this server: its index manager serves the data.
    cv::krn::RefPtr<cv::rovo::ISorvik> Sorvik() const;
    // The state the server holds for a property (stale ones included), 101 when none.
    std::uint32_t StateOf(const std::u16string &level, const std::u16string &name) const;

private:
    std::shared_ptr<Data> m_data;
};

} // namespace testsupport
