// Numbers of the interface texts in the language files. Every number the
// application looks up is listed here once; the resource test checks that
// each shipped language file has a text for all of them.
//
// Texts used as formats take their arguments in order at each "%@".
#pragma once

#include <cstdint>

// X(name, number)
#define KIV_LANGUAGE_STRINGS(X)       \
    X(kButtonOk, 1)                   \
    X(kButtonCancel, 2)               \
    X(kButtonSave, 3)                 \
    X(kButtonClose, 4)                \
    X(kButtonAdd, 5)                  \
    X(kButtonYes, 6)                  \
    X(kButtonNo, 7)                   \
    X(kButtonHelp, 8)                 \
    X(kButtonDelete, 17)              \
    X(kAccountMenuOnline, 271)        \
    X(kAccountMenuFreeForChat, 272)   \
    X(kAccountMenuAway, 273)          \
    X(kAccountMenuInvisible, 274)     \
    X(kAccountMenuDoNotDisturb, 275)  \
    X(kStatusTextPlaceholder, 277)    \
    X(kPanelNoNick, 311)              \
    X(kListConnecting, 316)           \
    X(kListLoading, 317)              \
    X(kMailNone, 327)                 \
    X(kMailOne, 328)                  \
    X(kMailFew, 329)                  \
    X(kMailMany, 330)                 \
    X(kStatusOffline, 350)            \
    X(kStatusOnline, 351)             \
    X(kStatusAway, 352)               \
    X(kStatusInvisible, 353)          \
    X(kStatusDoNotDisturb, 354)       \
    X(kStatusFreeForChat, 355)        \
    X(kStatusConnecting, 356)         \
    X(kStatusNotAuthorized, 357)      \
    X(kStatusTemporary, 358)          \
    X(kStatusUserDefined, 359)        \
    X(kSexMale, 371)                  \
    X(kSexFemale, 372)                \
    X(kMonthJanuary, 375)             \
    X(kMonthFebruary, 376)            \
    X(kMonthMarch, 377)               \
    X(kMonthApril, 378)               \
    X(kMonthMay, 379)                 \
    X(kMonthJune, 380)                \
    X(kMonthJuly, 381)                \
    X(kMonthAugust, 382)              \
    X(kMonthSeptember, 383)           \
    X(kMonthOctober, 384)             \
    X(kMonthNovember, 385)            \
    X(kMonthDecember, 386)            \
    X(kZodiacAries, 388)              \
    X(kZodiacTaurus, 389)             \
    X(kZodiacGemini, 390)             \
    X(kZodiacCancer, 391)             \
    X(kZodiacLeo, 392)                \
    X(kZodiacVirgo, 393)              \
    X(kZodiacLibra, 394)              \
    X(kZodiacScorpio, 395)            \
    X(kZodiacSagittarius, 396)        \
    X(kZodiacCapricorn, 397)          \
    X(kZodiacAquarius, 398)           \
    X(kZodiacPisces, 399)             \
    X(kClientWindows, 400)            \
    X(kClientOwn, 401)                \
    X(kClientMobile, 402)             \
    X(kClientWeb, 403)                \
    X(kClientWebMail, 404)            \
    X(kClientUnknown, 417)            \
    X(kClientVersionFormat, 418)      \
    X(kClientBuildFormat, 419)        \
    X(kGroupPhoneContacts, 420)       \
    X(kGroupNotAuthorized, 421)       \
    X(kGroupTemporary, 422)           \
    X(kRequestWindowTitle, 470)       \
    X(kRequestWindowText, 471)        \
    X(kRenameContactTitle, 480)       \
    X(kRemoveContactTitle, 490)       \
    X(kRemoveContactFormat, 491)      \
    X(kRemoveContactHistory, 492)     \
    X(kAuthDefaultMessage, 500)       \
    X(kAuthAskTitle, 501)             \
    X(kAuthAnswerTitle, 502)          \
    X(kAuthFriendship, 510)           \
    X(kAuthHelpLink, 511)             \
    X(kHistoryTitle, 520)             \
    X(kHistoryAll, 521)               \
    X(kHistoryReceived, 522)          \
    X(kHistorySent, 523)              \
    X(kHistoryFind, 524)              \
    X(kHistoryFindUp, 525)            \
    X(kHistoryFindDown, 526)          \
    X(kHistoryMatchCase, 527)         \
    X(kHistoryDelete, 528)            \
    X(kHistoryDeleteAll, 529)         \
    X(kHistoryCopy, 530)              \
    X(kHistorySend, 531)              \
    X(kHistorySave, 532)              \
    X(kHistorySaveAll, 533)           \
    X(kHistorySearchAll, 534)         \
    X(kHistorySaveTitle, 535)         \
    X(kPhoneContactNewTitle, 580)     \
    X(kPhoneContactEditTitle, 581)    \
    X(kVisibilityTitle, 610)          \
    X(kVisibilityIgnoreTab, 611)      \
    X(kVisibilityInvisibleTab, 612)   \
    X(kVisibilityVisibleTab, 613)     \
    X(kVisibilityNickColumn, 614)     \
    X(kVisibilityMailColumn, 615)     \
    X(kVisibilityDragLabel, 616)      \
    X(kVisibilityIgnoreText, 617)     \
    X(kVisibilityInvisibleText, 618)  \
    X(kVisibilityVisibleText, 619)    \
    X(kVisibilityHelpLink, 620)       \
    X(kGroupWindowTitle, 810)         \
    X(kGroupWindowText, 811)          \
    X(kAlertTitle, 1000)              \
    X(kAddFailedTitle, 1001)          \
    X(kRemoveFailedTitle, 1002)       \
    X(kRenameFailedTitle, 1003)       \
    X(kMoveFailedTitle, 1004)         \
    X(kPhonesFailedTitle, 1005)       \
    X(kVisibilityFailedTitle, 1006)   \
    X(kIgnoreConfirmStart, 1007)      \
    X(kIgnoreConfirmEnd, 1008)        \
    X(kReplyError, 1009)              \
    X(kReplyInternalError, 1010)      \
    X(kReplyAlreadyExists, 1011)      \
    X(kLogoutSignedInElsewhere, 1013) \
    X(kLogoutByServer, 1014)          \
    X(kLoginRejected, 1015)           \
    X(kClosedByServer, 1016)          \
    X(kCannotConnect, 1017)           \
    X(kNothingFound, 1019)            \
    X(kHistoryDeleteTitle, 1020)      \
    X(kEnterNick, 1021)               \
    X(kEnterPhone, 1022)              \
    X(kEnterLoginAndPassword, 1027)   \
    X(kHistoryWriteFailed, 1029)      \
    X(kGroupNotEmpty, 1030)           \
    X(kGroupLimit, 1031)              \
    X(kInvalidConnection, 1034)       \
    X(kAlreadyConnected, 1035)        \
    X(kNotConnected, 1036)            \
    X(kUnknownHost, 1037)             \
    X(kNickTakenFormat, 1041)         \
    X(kPhoneTakenFormat, 1042)        \
    X(kHistoryDeleteQuestion, 1043)   \
    X(kHistoryNotFound, 1044)         \
    X(kProxyPasswordHoldsAt, 1090)    \
    X(kProxyUserHoldsSeparator, 1091) \
    X(kSettingsNotStored, 1092)       \
    X(kSettingsTitle, 2200)           \
    X(kSettingsPageCommon, 2201)      \
    X(kSettingsPageConnection, 2202)  \
    X(kSettingsPageMessages, 2203)    \
    X(kSettingsPageContacts, 2204)    \
    X(kSettingsPageNotices, 2205)     \
    X(kSettingsPageAntispam, 2206)    \
    X(kSettingsPageLanguage, 2207)    \
    X(kSettingsAwayIdle, 2210)        \
    X(kSettingsAwayLock, 2212)        \
    X(kSettingsAwaySaver, 2213)       \
    X(kSettingsAutostart, 2214)       \
    X(kSettingsSendInfo, 2215)        \
    X(kSettingsProxy, 2220)           \
    X(kSettingsProxyNone, 2221)       \
    X(kSettingsProxySocks4, 2222)     \
    X(kSettingsProxySocks5, 2223)     \
    X(kSettingsProxyHttp, 2224)       \
    X(kSettingsProxyHttps, 2225)      \
    X(kSettingsProxyHost, 2226)       \
    X(kSettingsProxyPort, 2227)       \
    X(kSettingsProxyAuth, 2228)       \
    X(kSettingsProxyUser, 2229)       \
    X(kSettingsProxyPassword, 2230)   \
    X(kSettingsConnectionNote, 2231)  \
    X(kSettingsTabs, 2240)            \
    X(kSettingsLoadHistory, 2241)     \
    X(kSettingsHistoryCount, 2242)    \
    X(kSettingsSaveHistory, 2243)     \
    X(kSettingsNewestFirst, 2244)     \
    X(kSettingsNotifyTyping, 2245)    \
    X(kSettingsOpenOnMessage, 2246)   \
    X(kSettingsEnterSends, 2247)      \
    X(kSettingsEnterEnterSends, 2248) \
    X(kSettingsCtrlEnterSends, 2249)  \
    X(kSettingsAltSSends, 2250)       \
    X(kSettingsCloseAfterSend, 2251)  \
    X(kSettingsGraphicalSmiles, 2252) \
    X(kSettingsStayOnTop, 2255)       \
    X(kSettingsOnlineOnly, 2256)      \
    X(kSettingsNoPhoto, 2257)         \
    X(kSettingsByGroups, 2258)        \
    X(kSettingsAlphabetical, 2259)    \
    X(kSettingsByStatus, 2260)        \
    X(kSettingsSticky, 2261)          \
    X(kSettingsSounds, 2265)          \
    X(kSettingsSoundsNone, 2266)      \
    X(kSettingsSoundsBuiltIn, 2267)   \
    X(kSettingsSoundsFiles, 2268)     \
    X(kSettingsSoundMail, 2269)       \
    X(kSettingsSoundAuth, 2270)       \
    X(kSettingsSoundMessage, 2271)    \
    X(kSettingsSoundOutgoing, 2272)   \
    X(kSettingsSoundBuzz, 2273)       \
    X(kSettingsBirthday, 2274)        \
    X(kSettingsBirthdayConnect, 2275) \
    X(kSettingsBirthdayHours, 2276)   \
    X(kSettingsBirthdayDays, 2277)    \
    X(kSettingsPopupStatus, 2279)     \
    X(kSettingsPopupMessage, 2280)    \
    X(kSettingsPopupLetter, 2281)     \
    X(kAntispamQuestion, 2285)        \
    X(kSettingsAntispamIgnore, 2286)  \
    X(kSettingsAntispamAsk, 2287)     \
    X(kSettingsAntispamOpen, 2288)    \
    X(kSettingsLanguage, 2290)        \
    X(kSettingsLanguageNote, 2291)    \
    X(kLanguageRussian, 2292)         \
    X(kLanguageEnglish, 2293)         \
    X(kLanguageUkrainian, 2294)       \
    X(kLanguageUzbek, 2295)           \
    X(kLanguageKazakh, 2296)          \
    X(kNoticeMessageFormat, 2010)     \
    X(kNoticeWakeup, 2011)            \
    X(kNoticeStatusFormat, 2012)      \
    X(kNoticeAuthRequest, 2013)       \
    X(kSignInTitle, 2100)             \
    X(kSignInHeading, 2101)           \
    X(kSignInAccount, 2102)           \
    X(kSignInDomain, 2103)            \
    X(kSignInPassword, 2104)          \
    X(kSignInSavePassword, 2105)      \
    X(kSignInButton, 2106)            \
    X(kSignInRegister, 2107)          \
    X(kSignInForgotPassword, 2108)    \
    X(kSignInWhy, 2109)               \
    X(kSignInConnectingFormat, 2110)  \
    X(kSignInFailedFormat, 2111)      \
    X(kSignInNextAttemptFormat, 2112) \
    X(kSignInCoreErrorFormat, 2113)   \
    X(kMainWindowTitle, 2120)         \
    X(kMainContactList, 2121)         \
    X(kMainQuickFilter, 2122)         \
    X(kMainOnlineOnly, 2123)          \
    X(kMainSortGroups, 2124)          \
    X(kMainAntispam, 2125)            \
    X(kMainSettings, 2126)            \
    X(kMainStatusButton, 2127)        \
    X(kMainToolbar, 2128)             \
    X(kMainMailPanel, 2129)           \
    X(kMainOwnPicture, 2130)          \
    X(kMainSignIn, 2131)              \
    X(kMainSignOut, 2132)             \
    X(kMainAbout, 2133)               \
    X(kMainQuit, 2134)                \
    X(kMainShowWindow, 2135)          \
    X(kMainStatusMenu, 2136)          \
    X(kMainEditStatuses, 2137)        \
    X(kMainCheckMail, 2138)           \
    X(kMainAccounts, 2139)            \
    X(kMainStatusText, 2144)          \
    X(kNoticeNewLetterFormat, 2015)   \
    X(kTrayStatusFormat, 2020)        \
    X(kAboutTitle, 2140)              \
    X(kAboutVersionFormat, 2141)      \
    X(kAboutDescription, 2142)        \
    X(kAboutCopyright, 2143)

namespace lng {

// Turns one list entry into an enumerator: X(kButtonOk, 1) becomes "kButtonOk = (1),". The comma
// belongs to the expansion because the list puts nothing between its entries; the one left after
// the last entry is allowed in an enum. The helper is undefined again right after use, so it does
// not leak into files that include this header, while KIV_LANGUAGE_STRINGS itself stays defined
// and can be expanded again with another X.
#define KIV_LANGUAGE_ENUMERATOR(name, number) name = (number),
// Unscoped on purpose of use: an enumerator converts to uint16_t without a cast, so lng::kButtonOk
// can be passed straight to dovLanguageGetString as its number. The fixed underlying type makes
// the compiler reject a number outside 0..65535, but the language file is narrower: its number
// field has four characters, so 9999 is the largest usable value, and parsing skips lines numbered
// 0. A repeated name does not compile, whereas two names with the same number do, and both would
// then show the same text.
enum StringNumber : uint16_t { KIV_LANGUAGE_STRINGS(KIV_LANGUAGE_ENUMERATOR) };
#undef KIV_LANGUAGE_ENUMERATOR

// Month 1..12 and zodiac sign 1..12 follow their first entry.
constexpr uint16_t monthName(int month) {
    // The sum is done in int and then narrowed to uint16_t. Month 1 gives 375 - 1 + 1 = 375,
    // kMonthJanuary, and month 12 gives 386, kMonthDecember. This relies on the twelve month
    // numbers being consecutive, which the compiler does not check: renumbering one month in the
    // list means renumbering them all. Where the entries stand in the list does not matter, just
    // their numbers. The caller keeps month within 1..12, since the value is not tested here: 0
    // gives 374 and 13 gives 387, neither of which is in the list, and 14 gives 388, the text of
    // kZodiacAries.
    return static_cast<uint16_t>(kMonthJanuary - 1 + month);
}
// Maps a sign counted from 1, not from 0, to its string number; a caller holding a zero-based
// index has to add 1 first. The result is just a number, and the text still comes from a lookup in
// a loaded table, which yields NULL when the language file has no such entry. Being constexpr, it
// can also be used where a constant is required.
constexpr uint16_t zodiacName(int sign) {
    // Sign 1 gives 388 - 1 + 1 = 388, kZodiacAries, and sign 12 gives 399, kZodiacPisces. The
    // order is that of the list, starting at Aries, so the twelve numbers have to stay consecutive
    // and in that order. The range is the caller's duty here too: sign 0 gives 387, which is not
    // in the list, while sign 13 gives 400, which is kClientWindows, so a wrong sign can show an
    // unrelated text instead of none.
    return static_cast<uint16_t>(kZodiacAries - 1 + sign);
}

// The second expansion of the same list keeps the number and drops the name, so X(kButtonOk, 1)
// becomes "1,". Because the enum and the array come from one list, a new entry reaches both
// without further edits. When adding one at the end, give the line before it a trailing backslash,
// or the macro stops there.
#define KIV_LANGUAGE_NUMBER(name, number) number,
// Holds the numbers in list order, which is not ascending: 2296 is followed by 2010, and the last
// element is 2143. Search it linearly or sort a copy first; a binary search would miss entries.
// The length follows from the list, so walk it with a range-based for loop instead of a fixed
// count. A number listed twice would appear twice. The month and zodiac entries are here one by
// one, so numbers reached through monthName and zodiacName are covered as well. As an inline
// variable, it is one array shared by the source files that include this header, not a copy in
// each.
inline constexpr uint16_t kUsedStringNumbers[] = {KIV_LANGUAGE_STRINGS(KIV_LANGUAGE_NUMBER)};
#undef KIV_LANGUAGE_NUMBER

}  // namespace lng
