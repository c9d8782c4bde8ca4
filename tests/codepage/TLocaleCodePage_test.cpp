// The code page of a locale, as the designer chose it through Qt's locale until now (the table's
// pages are what it gave for these names), and the environment variable that decides.
#include "codepage/TLocaleCodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

TEST(TLocaleCodePageTest, LocaleNames)
{
    const struct {
        const char* Locale;
        const char* Charset;
    } cases[] = {
        {"", "CP1252"}, {"C", "CP1252"}, {"POSIX", "CP1252"}, {"C.UTF-8", "CP1252"}, {"en_US.UTF-8", "CP1252"},
        {"de_DE", "CP1252"}, {"fr_FR", "CP1252"}, {"pt_BR", "CP1252"}, {"th_TH", "CP874"}, {"ja_JP.UTF-8", "CP932"},
        {"ja", "CP932"}, {"zh_CN", "CP936"}, {"zh_SG", "CP936"}, {"zh", "CP936"}, {"zh_TW", "CP950"},
        {"zh_HK", "CP950"}, {"zh_MO", "CP950"}, {"zh_Hant_CN", "CP950"}, {"zh_Hant", "CP950"}, {"ko_KR", "CP949"},
        {"cs_CZ", "CP1250"}, {"pl_PL", "CP1250"}, {"hu_HU", "CP1250"}, {"sk_SK", "CP1250"}, {"sl_SI", "CP1250"},
        {"hr_HR", "CP1250"}, {"hr_BA", "CP1250"}, {"ro_RO", "CP1250"}, {"ro_MD", "CP1250"}, {"sq_AL", "CP1250"},
        {"bs_BA", "CP1250"}, {"bs_Cyrl_BA", "CP1251"}, {"dsb_DE", "CP1250"}, {"hsb_DE", "CP1250"},
        {"sr_RS", "CP1251"}, {"sr_BA", "CP1251"}, {"sr", "CP1251"}, {"sr_Latn_RS", "CP1250"}, {"sr_Latn", "CP1250"},
        {"sr_ME", "CP1250"}, {"sr_Cyrl_ME", "CP1251"}, {"ru_RU.UTF-8", "CP1251"}, {"ru_RU.KOI8-R", "CP1251"},
        {"ru", "CP1251"}, {"uk_UA", "CP1251"}, {"be_BY", "CP1251"}, {"bg_BG", "CP1251"}, {"mk_MK", "CP1251"},
        {"kk_KZ", "CP1251"}, {"ky_KG", "CP1251"}, {"mn_MN", "CP1251"}, {"tt_RU", "CP1251"}, {"ba_RU", "CP1251"},
        {"tg_TJ", "CP1251"}, {"sah_RU", "CP1251"}, {"el_GR", "CP1253"}, {"tr_TR", "CP1254"}, {"az_AZ", "CP1254"},
        {"az_Cyrl_AZ", "CP1251"}, {"uz_UZ", "CP1254"}, {"uz_Cyrl_UZ", "CP1251"}, {"he_IL", "CP1255"},
        {"iw_IL", "CP1255"}, {"yi_US", "CP1255"}, {"ar_EG", "CP1256"}, {"fa_IR", "CP1256"}, {"ur_PK", "CP1256"},
        {"et_EE", "CP1257"}, {"lv_LV", "CP1257"}, {"lt_LT", "CP1257"}, {"vi_VN", "CP1258"},
        // The glibc script modifiers name the script, which Qt's names ignored.
        {"sr_RS@latin", "CP1250"}, {"uz_UZ@cyrillic", "CP1251"}, {"ru_RU.UTF-8@euro", "CP1251"},
        // A language code that only starts like a listed one.
        {"rue_UA", "CP1252"}, {"srx", "CP1252"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TLocaleCodePage::CharsetFor(c.Locale), c.Charset) << c.Locale;
}

#ifndef _WIN32
// Sets the three variables for one test and puts them back afterwards.
class TLocaleEnvironment {
public:
    TLocaleEnvironment()
    {
        for (int i = 0; i < 3; ++i)
            if (const char* value = std::getenv(kNames[i]))
                FSaved[i] = value;
    }
    ~TLocaleEnvironment()
    {
        for (int i = 0; i < 3; ++i)
            Set(kNames[i], FSaved[i] ? FSaved[i]->c_str() : nullptr);
    }
    static void Set(const char* name, const char* value)
    {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_CTYPE", "LANG"};

private:
    std::optional<std::string> FSaved[3];
};

TEST(TLocaleCodePageTest, FirstSetVariableDecides)
{
    TLocaleEnvironment keep;
    const struct {
        const char* All;
        const char* Ctype;
        const char* Lang;
        const char* Charset;
    } cases[] = {
        {"ru_RU.UTF-8", "ja_JP", "pl_PL", "CP1251"},
        {nullptr, "ja_JP", "pl_PL", "CP932"},
        {"", "", "pl_PL", "CP1250"}, // empty counts as not set
        {nullptr, nullptr, nullptr, "CP1252"},
    };
    for (const auto& c : cases) {
        TLocaleEnvironment::Set("LC_ALL", c.All);
        TLocaleEnvironment::Set("LC_CTYPE", c.Ctype);
        TLocaleEnvironment::Set("LANG", c.Lang);
        EXPECT_EQ(TLocaleCodePage::Current(), c.Charset) << (c.All ? c.All : "-") << " " << (c.Ctype ? c.Ctype : "-");
    }
}
#endif

} // namespace
