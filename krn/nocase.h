#pragma once

// The one way the module compares names and paths without regard to case:
// in the user's locale, as the user sees them.

#include <QCollatorSortKey>
#include <QString>

#include <optional>
#include <string_view>

namespace cv::krn {

// Negative, zero or positive, like a three-way comparison.
int CompareNoCase(std::u16string_view a, std::u16string_view b);

bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

// True when the first prefix.size() characters of text equal prefix.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix);

// The same for the QString texts of the dialogs.
int CompareNoCase(const QString &a, const QString &b);
bool EqualsNoCase(const QString &a, const QString &b);

// A strict weak order for maps and sorting, of either kind of text.
struct LessNoCase
{
    template <typename Text>
    bool operator()(const Text &a, const Text &b) const
    {
        return CompareNoCase(a, b) < 0;
    }
};

// A text prepared once for many comparisons, as in sorting thousands of
// names: two keys compare as CompareNoCase compares their texts, at a
// fraction of the cost.
class NoCaseKey final
{
public:
    explicit NoCaseKey(const QString &text);

    const QString &Text() const { return m_text; }
    // Negative, zero or positive: CompareNoCase(Text(), other.Text()).
    int Compare(const NoCaseKey &other) const;

private:
    QString m_text;
    // None where the collator compares the texts themselves (the C locale).
    std::optional<QCollatorSortKey> m_key;
};

} // namespace cv::krn
