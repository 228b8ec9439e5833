/*
 * Tests the case-insensitive comparisons on std::u16string and QString: equality, prefix, the
 * LessNoCase ordering for map keys and sorting, and prepared NoCaseKey objects that must order
 * exactly as CompareNoCase does. Letters beyond ASCII, such as "Ä", are matched without case,
 * while punctuation and length still count. The key test runs once per locale in a fresh thread
 * and restores the default locale afterwards.
 */
#include "krn/nocase.h"

#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <string>
#include <thread>

namespace {

TEST(NoCase, IgnoresCaseBeyondAscii)
{
    using cv::krn::EqualsNoCase;
    EXPECT_TRUE(EqualsNoCase(u"D:\\Data\\Archive", u"d:\\DATA\\archive"));
    EXPECT_TRUE(EqualsNoCase(u"Ärger", u"äRGER"));
    EXPECT_FALSE(EqualsNoCase(u"Data", u"Date"));
    EXPECT_FALSE(EqualsNoCase(u"a-b", u"ab")) << "punctuation is part of a name";
    EXPECT_FALSE(EqualsNoCase(u"abc", u"ab"));
    EXPECT_TRUE(EqualsNoCase(u"", u""));
}

TEST(NoCase, PrefixComparesOnlyThePrefixLength)
{
    using cv::krn::StartsWithNoCase;
    // Only the length of the prefix is compared: a text shorter than the prefix is false, and the
    // empty prefix matches everything.
    EXPECT_TRUE(StartsWithNoCase(u"D:\\DATA\\A\\", u"d:\\data\\"));
    EXPECT_FALSE(StartsWithNoCase(u"D:\\Database\\", u"D:\\Data\\"));
    EXPECT_FALSE(StartsWithNoCase(u"D:\\", u"D:\\Data\\"));
    EXPECT_TRUE(StartsWithNoCase(u"anything", u""));
}

TEST(NoCase, OrdersMapKeysWithoutRegardToCase)
{
    std::map<std::u16string, int, cv::krn::LessNoCase> states;
    states[u"Author"] = 1;
    // "author" is the same key as "Author", so it only replaces the value; the map keeps three
    // keys and AUTHOR finds 2.
    states[u"author"] = 2;
    states[u"Beta"] = 3;
    states[u"alpha"] = 4;
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states.at(u"AUTHOR"), 2);
    // "alpha" comes first although, in raw code order, lowercase "a" sorts after uppercase "B".
    EXPECT_EQ(states.begin()->first, u"alpha");
}

TEST(NoCase, TheDialogsQStringsCompareTheSameWay)
{
    using cv::krn::EqualsNoCase;
    EXPECT_TRUE(EqualsNoCase(QStringLiteral("Ärger"), QStringLiteral("äRGER")));
    EXPECT_FALSE(EqualsNoCase(QStringLiteral("a-b"), QStringLiteral("ab")));
    QStringList names{QStringLiteral("beta"), QStringLiteral("Alpha"), QStringLiteral("alpha2"),
                      QStringLiteral("ALPHA")};
    // stable_sort keeps "Alpha" and "ALPHA", equal without case, in their input order, and
    // "alpha2" follows because it is longer.
    std::stable_sort(names.begin(), names.end(), cv::krn::LessNoCase());
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("ALPHA"), QStringLiteral("alpha2"),
                                  QStringLiteral("beta")}));
}

// Each thread keeps the collator of the locale it first compared in.
void ExpectKeysCompareAsTexts(const QLocale &locale)
{
    const QLocale before;
    // A new thread per locale makes setDefault happen before that thread's first comparison; join
    // waits before the default is restored.
    std::thread([&] {
        QLocale::setDefault(locale);
        const QStringList names{QStringLiteral("Unit"),    QStringLiteral("unit"),    QStringLiteral("UNIT"),
                                QStringLiteral("Ärger"),   QStringLiteral("äRGER"),   QStringLiteral("Zeta"),
                                QStringLiteral("a-b"),     QStringLiteral("ab"),      QStringLiteral("alpha2"),
                                QStringLiteral("alpha10"), QStringLiteral(""),        QStringLiteral("ß"),
                                QStringLiteral("ss"),      QStringLiteral("rate_1"),  QStringLiteral("Rate 1"),
                                QStringLiteral("Vehicle"), QStringLiteral("operator")};
        // Only the sign is compared, since the two functions may return different magnitudes for
        // the same order.
        const auto sign = [](int value) { return (value > 0) - (value < 0); };
        for (const QString &a : names) {
            for (const QString &b : names) {
                EXPECT_EQ(sign(cv::krn::NoCaseKey(a).Compare(cv::krn::NoCaseKey(b))),
                          sign(cv::krn::CompareNoCase(a, b)))
                    << a.toStdString() << " against " << b.toStdString() << " in " << locale.name().toStdString();
            }
        }
        // Without case "o" comes before "V", while raw code order would put "V" first.
        EXPECT_LT(cv::krn::NoCaseKey(QStringLiteral("operator")).Compare(cv::krn::NoCaseKey(QStringLiteral("Vehicle"))),
                  0);
    }).join();
    QLocale::setDefault(before);
}

TEST(NoCase, PreparedKeysCompareAsTheirTexts)
{
    ExpectKeysCompareAsTexts(QLocale::c());
    ExpectKeysCompareAsTexts(QLocale(QLocale::German, QLocale::Germany));
    ExpectKeysCompareAsTexts(QLocale(QLocale::English, QLocale::UnitedStates));
}

} // namespace
