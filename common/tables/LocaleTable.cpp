/*
 * Defines the locale table: one constant row per locale, the kLocales array that fixes their order
 * and count, the kDefaultLocale reference, and localeById. Each row is a Locale<char> built once
 * during static initialisation and never changed. kLocales holds pointers to those rows, so every
 * lookup hands out the address of a row that lives for the whole program. localeById walks
 * kLocales from its first slot and compares only the lcid field. kDefaultLocale refers to the same
 * object as one of the kLocales slots, not to a copy.
 */
#include "tables/LocaleTable.h"

namespace nimbral::i18n::internal {

namespace {

// Each row is a constant of its own, named after its identifier; kLocales gives the order.
// clang-format off
const Locale<char> kLocale1078{1078, 54, 1, "Afrikaans (South Africa)", "Afrikaan", "South Africa", "af-ZA", "af", "ZA"};
// Constructor arguments run lcid, langId, subLangId, displayName, languageName, countryName, tag,
// isoLanguage, isoCountry. In this row displayName "Albanian (Albania)" reads as languageName plus
// countryName in brackets, and tag "sq-AL" reads as isoLanguage and isoCountry joined by a hyphen.
// These are separate literals, not built from one another, so editing one field leaves the others
// unchanged.
const Locale<char> kLocale1052{1052, 28, 1, "Albanian (Albania)", "Albanian", "Albania", "sq-AL", "sq", "AL"};
// Rows are in alphabetical order of displayName, so lcid values jump around (1078, 1052, 1156,
// 1118). That is why localeById scans the rows one by one instead of searching by number.
const Locale<char> kLocale1156{1156, 132, 1, "Alsatian (France)", "Alsatian", "France", "gsw-FR", "gsw", "FR"};
const Locale<char> kLocale1118{1118, 94, 1, "Amharic (Ethiopia)", "Amharic", "Ethiopia", "am-ET", "am", "ET"};
// Every Arabic row shares langId 1 and differs only in subLangId, here 5; Algeria to Yemen spans
// subLangId 1 to 16. Within the language the rows are sorted by country name, not by subLangId.
const Locale<char> kLocale5121{5121, 1, 5, "Arabic (Algeria)", "Arabic", "Algeria", "ar-DZ", "ar", "DZ"};
const Locale<char> kLocale15361{15361, 1, 15, "Arabic (Bahrain)", "Arabic", "Bahrain", "ar-BH", "ar", "BH"};
const Locale<char> kLocale3073{3073, 1, 3, "Arabic (Egypt)", "Arabic", "Egypt", "ar-EG", "ar", "EG"};
const Locale<char> kLocale2049{2049, 1, 2, "Arabic (Iraq)", "Arabic", "Iraq", "ar-IQ", "ar", "IQ"};
const Locale<char> kLocale11265{11265, 1, 11, "Arabic (Jordan)", "Arabic", "Jordan", "ar-JO", "ar", "JO"};
const Locale<char> kLocale13313{13313, 1, 13, "Arabic (Kuwait)", "Arabic", "Kuwait", "ar-KW", "ar", "KW"};
const Locale<char> kLocale12289{12289, 1, 12, "Arabic (Lebanon)", "Arabic", "Lebanon", "ar-LB", "ar", "LB"};
const Locale<char> kLocale4097{4097, 1, 4, "Arabic (Libya)", "Arabic", "Libya", "ar-LY", "ar", "LY"};
const Locale<char> kLocale6145{6145, 1, 6, "Arabic (Morocco)", "Arabic", "Morocco", "ar-MA", "ar", "MA"};
const Locale<char> kLocale8193{8193, 1, 8, "Arabic (Oman)", "Arabic", "Oman", "ar-OM", "ar", "OM"};
const Locale<char> kLocale16385{16385, 1, 16, "Arabic (Qatar)", "Arabic", "Qatar", "ar-QA", "ar", "QA"};
const Locale<char> kLocale1025{1025, 1, 1, "Arabic (Saudi Arabia)", "Arabic", "Saudi Arabia", "ar-SA", "ar", "SA"};
const Locale<char> kLocale10241{10241, 1, 10, "Arabic (Syria)", "Arabic", "Syria", "ar-SY", "ar", "SY"};
const Locale<char> kLocale7169{7169, 1, 7, "Arabic (Tunisia)", "Arabic", "Tunisia", "ar-TN", "ar", "TN"};
const Locale<char> kLocale14337{14337, 1, 14, "Arabic (U.A.E.)", "Arabic", "U.A.E.", "ar-AE", "ar", "AE"};
const Locale<char> kLocale9217{9217, 1, 9, "Arabic (Yemen)", "Arabic", "Yemen", "ar-YE", "ar", "YE"};
const Locale<char> kLocale1067{1067, 43, 1, "Armenian (Armenia)", "Armenian", "Armenia", "hy-AM", "hy", "AM"};
const Locale<char> kLocale1101{1101, 77, 1, "Assamese (India)", "Assamese", "India", "as-IN", "as", "IN"};
// This row and the next share tag "az-AZ", isoLanguage "az" and isoCountry "AZ", and differ only
// in lcid, subLangId and display text. A search by codes reaches this Cyrillic row (2092) first;
// only localeById, by lcid, can reach the Latin row 1068.
const Locale<char> kLocale2092{2092, 44, 2, "Azeri (Azerbaijan, Cyrillic)", "Azeri", "Azerbaijan, Cyrillic", "az-AZ", "az", "AZ"};
const Locale<char> kLocale1068{1068, 44, 1, "Azeri (Azerbaijan, Latin)", "Azeri", "Azerbaijan, Latin", "az-AZ", "az", "AZ"};
const Locale<char> kLocale1133{1133, 109, 1, "Bashkir (Russia)", "Bashkir", "Russia", "ba-RU", "ba", "RU"};
const Locale<char> kLocale1069{1069, 45, 1, "Basque (Basque)", "Basque", "Basque", "eu-ES", "eu", "ES"};
const Locale<char> kLocale1059{1059, 35, 1, "Belarusian (Belarus)", "Belarusian", "Belarus", "be-BY", "be", "BY"};
const Locale<char> kLocale1093{1093, 69, 1, "Bengali (India)", "Bengali", "India", "bn-IN", "bn", "IN"};
// The same pairing as Azeri: both Bosnian rows carry "bs-BA", with the Cyrillic row (8218) listed
// before the Latin one (5146).
const Locale<char> kLocale8218{8218, 26, 8, "Bosnian (Bosnia and Herzegovina, Cyrillic)", "Bosnian", "Bosnia and Herzegovina, Cyrillic", "bs-BA", "bs", "BA"};
const Locale<char> kLocale5146{5146, 26, 5, "Bosnian (Bosnia and Herzegovina, Latin)", "Bosnian", "Bosnia and Herzegovina, Latin", "bs-BA", "bs", "BA"};
const Locale<char> kLocale1150{1150, 126, 1, "Breton (France)", "Breton", "France", "br-FR", "br", "FR"};
const Locale<char> kLocale1026{1026, 2, 1, "Bulgarian (Bulgaria)", "Bulgarian", "Bulgaria", "bg-BG", "bg", "BG"};
const Locale<char> kLocale1027{1027, 3, 1, "Catalan (Spain)", "Catalan", "Spain", "ca-ES", "ca", "ES"};
// In this row lcid 3076 equals subLangId 3 times 1024 plus langId 4. The rule does not hold for
// every row (see the next two rows), so all three numbers are stored as written and none is
// computed from the others.
const Locale<char> kLocale3076{3076, 4, 3, "Chinese (Hong Kong SAR, PRC)", "Chinese", "Hong Kong SAR, PRC", "zh-HK", "zh", "HK"};
const Locale<char> kLocale5124{5124, 4, 5, "Chinese (Macao SAR)", "Chinese", "Macao SAR", "zh-MO", "zh", "MO"};
const Locale<char> kLocale4100{4100, 4, 4, "Chinese (Singapore)", "Chinese", "Singapore", "zh-SG", "zh", "SG"};
// Here isoCountry holds "Hans", a four-letter value that is not a country code, and lcid 4 is not
// subLangId 2 times 1024 plus langId 4 (that would be 2052). Code that reads isoCountry or derives
// numbers must allow for this row.
const Locale<char> kLocale4{4, 4, 2, "Chinese (Simplified)", "Chinese", "Simplified", "zh-Hans", "zh", "Hans"};
// lcid 31748 divides as 31 times 1024 plus 4, yet the stored subLangId is 1. A subLangId obtained
// by dividing the lcid would differ from this field.
const Locale<char> kLocale31748{31748, 4, 1, "Chinese (Traditional)", "Chinese", "Traditional", "zh-Hant", "zh", "Hant"};
const Locale<char> kLocale1155{1155, 131, 1, "Corsican (France)", "Corsican", "France", "co-FR", "co", "FR"};
// langId 26 appears in Bosnian, Croatian and Serbian rows alike, so langId alone does not identify
// a language; only the whole row, or the lcid, tells them apart.
const Locale<char> kLocale4122{4122, 26, 4, "Croatian (Bosnia and Herzegovina, Latin)", "Croatian", "Bosnia and Herzegovina, Latin", "hr-BA", "hr", "BA"};
const Locale<char> kLocale1050{1050, 26, 1, "Croatian (Croatia)", "Croatian", "Croatia", "hr-HR", "hr", "HR"};
const Locale<char> kLocale1029{1029, 5, 1, "Czech (Czech Republic)", "Czech", "Czech Republic", "cs-CZ", "cs", "CZ"};
const Locale<char> kLocale1030{1030, 6, 1, "Danish (Denmark)", "Danish", "Denmark", "da-DK", "da", "DK"};
const Locale<char> kLocale1164{1164, 140, 1, "Dari (Afghanistan)", "Dari", "Afghanistan", "prs-AF", "prs", "AF"};
const Locale<char> kLocale1125{1125, 101, 1, "Divehi (Maldives)", "Divehi", "Maldives", "dv-MV", "dv", "MV"};
// isoCountry "BE" appears in this row, in English (Belize) and in French (Belgium). A search by
// country alone would reach this Dutch row first.
const Locale<char> kLocale2067{2067, 19, 2, "Dutch (Belgium)", "Dutch", "Belgium", "nl-BE", "nl", "BE"};
const Locale<char> kLocale1043{1043, 19, 1, "Dutch (Netherlands)", "Dutch", "Netherlands", "nl-NL", "nl", "NL"};
const Locale<char> kLocale3081{3081, 9, 3, "English (Australia)", "English", "Australia", "en-AU", "en", "AU"};
const Locale<char> kLocale10249{10249, 9, 10, "English (Belize)", "English", "Belize", "en-BE", "en", "BE"};
const Locale<char> kLocale4105{4105, 9, 4, "English (Canada)", "English", "Canada", "en-CA", "en", "CA"};
// isoCountry and the tag suffix are the three-character "029" rather than two letters; code that
// parses tags must not assume a two-letter region.
const Locale<char> kLocale9225{9225, 9, 9, "English (Caribbean)", "English", "Caribbean", "en-029", "en", "029"};
const Locale<char> kLocale16393{16393, 9, 16, "English (India)", "English", "India", "en-IN", "en", "IN"};
const Locale<char> kLocale6153{6153, 9, 6, "English (Ireland)", "English", "Ireland", "en-IE", "en", "IE"};
const Locale<char> kLocale8201{8201, 9, 8, "English (Jamaica)", "English", "Jamaica", "en-JM", "en", "JM"};
const Locale<char> kLocale17417{17417, 9, 17, "English (Malaysia)", "English", "Malaysia", "en-MY", "en", "MY"};
const Locale<char> kLocale5129{5129, 9, 5, "English (New Zealand)", "English", "New Zealand", "en-NZ", "en", "NZ"};
const Locale<char> kLocale13321{13321, 9, 13, "English (Philippines)", "English", "Philippines", "en-PH", "en", "PH"};
const Locale<char> kLocale18441{18441, 9, 18, "English (Singapore)", "English", "Singapore", "en-SG", "en", "SG"};
const Locale<char> kLocale7177{7177, 9, 7, "English (South Africa)", "English", "South Africa", "en-ZA", "en", "ZA"};
const Locale<char> kLocale11273{11273, 9, 11, "English (Trinidad and Tobago)", "English", "Trinidad and Tobago", "en-TT", "en", "TT"};
const Locale<char> kLocale2057{2057, 9, 2, "English (United Kingdom)", "English", "United Kingdom", "en-GB", "en", "GB"};
// The row that kDefaultLocale refers to. It is the 62nd slot in kLocales, so localeById(1033)
// makes 62 comparisons before returning it.
const Locale<char> kLocale1033{1033, 9, 1, "English (United States)", "English", "United States", "en-US", "en", "US"};
const Locale<char> kLocale12297{12297, 9, 12, "English (Zimbabwe)", "English", "Zimbabwe", "en-ZW", "en", "ZW"};
const Locale<char> kLocale1061{1061, 37, 1, "Estonian (Estonia)", "Estonian", "Estonia", "et-EE", "et", "EE"};
const Locale<char> kLocale1080{1080, 56, 1, "Faroese (Faroe Islands)", "Faroese", "Faroe Islands", "fo-FO", "fo", "FO"};
const Locale<char> kLocale1124{1124, 100, 1, "Filipino (Philippines)", "Filipino", "Philippines", "fil-PH", "fil", "PH"};
const Locale<char> kLocale1035{1035, 11, 1, "Finnish (Finland)", "Finnish", "Finland", "fi-FI", "fi", "FI"};
const Locale<char> kLocale2060{2060, 12, 2, "French (Belgium)", "French", "Belgium", "fr-BE", "fr", "BE"};
const Locale<char> kLocale3084{3084, 12, 3, "French (Canada)", "French", "Canada", "fr-CA", "fr", "CA"};
const Locale<char> kLocale1036{1036, 12, 1, "French (France)", "French", "France", "fr-FR", "fr", "FR"};
const Locale<char> kLocale5132{5132, 12, 5, "French (Luxembourg)", "French", "Luxembourg", "fr-LU", "fr", "LU"};
const Locale<char> kLocale6156{6156, 12, 6, "French (Monaco)", "French", "Monaco", "fr-MC", "fr", "MC"};
const Locale<char> kLocale4108{4108, 12, 4, "French (Switzerland)", "French", "Switzerland", "fr-CH", "fr", "CH"};
const Locale<char> kLocale1122{1122, 98, 1, "Frisian (Netherlands)", "Frisian", "Netherlands", "fy-NL", "fy", "NL"};
const Locale<char> kLocale1110{1110, 86, 1, "Galician (Spain)", "Galician", "Spain", "gl-ES", "gl", "ES"};
const Locale<char> kLocale1079{1079, 55, 1, "Georgian (Georgia)", "Georgian", "Georgia", "ka-GE", "ka", "GE"};
const Locale<char> kLocale3079{3079, 7, 3, "German (Austria)", "German", "Austria", "de-AT", "de", "AT"};
const Locale<char> kLocale1031{1031, 7, 1, "German (Germany)", "German", "Germany", "de-DE", "de", "DE"};
const Locale<char> kLocale5127{5127, 7, 5, "German (Liechtenstein)", "German", "Liechtenstein", "de-LI", "de", "LI"};
const Locale<char> kLocale4103{4103, 7, 4, "German (Luxembourg)", "German", "Luxembourg", "de-LU", "de", "LU"};
const Locale<char> kLocale2055{2055, 7, 2, "German (Switzerland)", "German", "Switzerland", "de-CH", "de", "CH"};
const Locale<char> kLocale1032{1032, 8, 1, "Greek (Greece)", "Greek", "Greece", "el-GR", "el", "GR"};
const Locale<char> kLocale1135{1135, 111, 1, "Greenlandic (Greenland)", "Greenlandic", "Greenland", "kl-GL", "kl", "GL"};
const Locale<char> kLocale1095{1095, 71, 1, "Gujarati (India)", "Gujarati", "India", "gu-IN", "gu", "IN"};
const Locale<char> kLocale1128{1128, 104, 1, "Hausa (Nigeria)", "Hausa", "Nigeria", "ha-NG", "ha", "NG"};
const Locale<char> kLocale1037{1037, 13, 1, "Hebrew (Israel)", "Hebrew", "Israel", "he-IL", "he", "IL"};
const Locale<char> kLocale1081{1081, 57, 1, "Hindi (India)", "Hindi", "India", "hi-IN", "hi", "IN"};
const Locale<char> kLocale1038{1038, 14, 1, "Hungarian (Hungary)", "Hungarian", "Hungary", "hu-HU", "hu", "HU"};
const Locale<char> kLocale1039{1039, 15, 1, "Icelandic (Iceland)", "Icelandic", "Iceland", "is-IS", "is", "IS"};
const Locale<char> kLocale1136{1136, 112, 1, "Igbo (Nigeria)", "Igbo", "Nigeria", "ig-NG", "ig", "NG"};
const Locale<char> kLocale1057{1057, 33, 1, "Indonesian (Indonesia)", "Indonesian", "Indonesia", "id-ID", "id", "ID"};
// Inuktitut repeats "iu-CA". The Latin row (2141, subLangId 2) comes before the Syllabics row
// (1117, subLangId 1) because of the alphabetical display names, so the first code match is the
// Latin row.
const Locale<char> kLocale2141{2141, 93, 2, "Inuktitut (Canada, Latin)", "Inuktitut", "Canada, Latin", "iu-CA", "iu", "CA"};
const Locale<char> kLocale1117{1117, 93, 1, "Inuktitut (Canada, Canadian Syllabics)", "Inuktitut", "Canada, Canadian Syllabics", "iu-CA", "iu", "CA"};
const Locale<char> kLocale2108{2108, 60, 2, "Irish (Ireland)", "Irish", "Ireland", "ga-IE", "ga", "IE"};
const Locale<char> kLocale1076{1076, 52, 1, "isiXhosa (South Africa)", "isiXhosa", "South Africa", "xh-ZA", "xh", "ZA"};
const Locale<char> kLocale1077{1077, 53, 1, "isiZulu (South Africa)", "isiZulu", "South Africa", "zu-ZA", "zu", "ZA"};
const Locale<char> kLocale1040{1040, 16, 1, "Italian (Italy)", "Italian", "Italy", "it-IT", "it", "IT"};
const Locale<char> kLocale2064{2064, 16, 2, "Italian (Switzerland)", "Italian", "Switzerland", "it-CH", "it", "CH"};
const Locale<char> kLocale1041{1041, 17, 1, "Japanese (Japan)", "Japanese", "Japan", "ja-JP", "ja", "JP"};
const Locale<char> kLocale1099{1099, 75, 1, "Kannada (India)", "Kannada", "India", "kn-IN", "kn", "IN"};
const Locale<char> kLocale1087{1087, 63, 1, "Kazakh (Kazakhstan)", "Kazakh", "Kazakhstan", "kk-KZ", "kk", "KZ"};
const Locale<char> kLocale1107{1107, 83, 1, "Khmer (Cambodia)", "Khmer", "Cambodia", "kh-KH", "kh", "KH"};
const Locale<char> kLocale1158{1158, 134, 1, "K'iche (Guatemala)", "K'iche", "Guatemala", "qut-GT", "qut", "GT"};
const Locale<char> kLocale1159{1159, 135, 1, "Kinyarwanda (Rwanda)", "Kinyarwanda", "Rwanda", "rw-RW", "rw", "RW"};
const Locale<char> kLocale1111{1111, 87, 1, "Konkani (India)", "Konkani", "India", "kok-IN", "kok", "IN"};
const Locale<char> kLocale1042{1042, 18, 1, "Korean (Korea)", "Korean", "Korea", "ko-KR", "ko", "KR"};
const Locale<char> kLocale1088{1088, 64, 1, "Kyrgyz (Kyrgyzstan)", "Kyrgyz", "Kyrgyzstan", "ky-KG", "ky", "KG"};
const Locale<char> kLocale1108{1108, 84, 1, "Lao (Lao PDR)", "Lao", "Lao PDR", "lo-LA", "lo", "LA"};
const Locale<char> kLocale1062{1062, 38, 1, "Latvian (Latvia)", "Latvian", "Latvia", "lv-LV", "lv", "LV"};
const Locale<char> kLocale1063{1063, 39, 1, "Lithuanian (Lithuanian)", "Lithuanian", "Lithuanian", "lt-LT", "lt", "LT"};
const Locale<char> kLocale2094{2094, 46, 2, "Lower Sorbian (Germany)", "Lower Sorbian", "Germany", "dsb-DE", "dsb", "DE"};
const Locale<char> kLocale1134{1134, 110, 1, "Luxembourgish (Luxembourg)", "Luxembourgish", "Luxembourg", "lb-LU", "lb", "LU"};
const Locale<char> kLocale1071{1071, 47, 1, "Macedonian (Macedonia)", "Macedonian", "Macedonia", "mk-MK", "mk", "MK"};
const Locale<char> kLocale2110{2110, 62, 2, "Malay (Brunei Darassalam)", "Malay", "Brunei Darassalam", "ms-BN", "ms", "BN"};
const Locale<char> kLocale1086{1086, 62, 1, "Malay (Malaysia)", "Malay", "Malaysia", "ms-MY", "ms", "MY"};
const Locale<char> kLocale1100{1100, 76, 1, "Malayalam (India)", "Malayalam", "India", "ml-IN", "ml", "IN"};
const Locale<char> kLocale1082{1082, 58, 1, "Maltese (Malta)", "Maltese", "Malta", "mt-MT", "mt", "MT"};
const Locale<char> kLocale1153{1153, 129, 1, "Maori (New Zealand)", "Maori", "New Zealand", "mi-NZ", "mi", "NZ"};
const Locale<char> kLocale1146{1146, 122, 1, "Mapudungun (Chile)", "Mapudungun", "Chile", "arn-CL", "arn", "CL"};
const Locale<char> kLocale1102{1102, 78, 1, "Marathi (India)", "Marathi", "India", "mr-IN", "mr", "IN"};
const Locale<char> kLocale1148{1148, 124, 1, "Mohawk (Canada)", "Mohawk", "Canada", "moh-CA", "moh", "CA"};
// The two Mongolian rows share "mn-MN"; the Cyrillic row 1104 precedes row 2128.
const Locale<char> kLocale1104{1104, 80, 1, "Mongolian (Mongolia, Cyrillic)", "Mongolian", "Mongolia, Cyrillic", "mn-MN", "mn", "MN"};
const Locale<char> kLocale2128{2128, 80, 2, "Mongolian (Mongolia, Mong)", "Mongolian", "Mongolia, Mong", "mn-MN", "mn", "MN"};
const Locale<char> kLocale1121{1121, 97, 1, "Nepali (Nepal)", "Nepali", "Nepal", "ne-NP", "ne", "NP"};
// The two Norwegian rows share "no-NO"; this row (1044) comes first, so the Nynorsk row 2068 is
// reachable only by lcid.
const Locale<char> kLocale1044{1044, 20, 1, "Norwegian (Norway)", "Norwegian", "Norway", "no-NO", "no", "NO"};
const Locale<char> kLocale2068{2068, 20, 2, "Norwegian (Nynorsk, Norway)", "Norwegian", "Nynorsk, Norway", "no-NO", "no", "NO"};
const Locale<char> kLocale1154{1154, 130, 1, "Occitan (France)", "Occitan", "France", "oc-FR", "oc", "FR"};
const Locale<char> kLocale1096{1096, 72, 1, "Oriya (India)", "Oriya", "India", "or-IN", "or", "IN"};
const Locale<char> kLocale1123{1123, 99, 1, "Pashto (Afghanistan)", "Pashto", "Afghanistan", "ps-AF", "ps", "AF"};
const Locale<char> kLocale1065{1065, 41, 1, "Persian (Iran)", "Persian", "Iran", "fa-IR", "fa", "IR"};
const Locale<char> kLocale1045{1045, 21, 1, "Polish (Poland)", "Polish", "Poland", "pl-PL", "pl", "PL"};
const Locale<char> kLocale1046{1046, 22, 1, "Portuguese (Brazil)", "Portuguese", "Brazil", "pt-BR", "pt", "BR"};
const Locale<char> kLocale2070{2070, 22, 2, "Portuguese (Portugal)", "Portuguese", "Portugal", "pt-PT", "pt", "PT"};
const Locale<char> kLocale1094{1094, 70, 1, "Punjabi (India)", "Punjabi", "India", "pa-IN", "pa", "IN"};
const Locale<char> kLocale1131{1131, 107, 1, "Quechua (Bolivia)", "Quechua", "Bolivia", "quz-BO", "quz", "BO"};
const Locale<char> kLocale2155{2155, 107, 2, "Quechua (Ecuador)", "Quechua", "Ecuador", "quz-EC", "quz", "EC"};
const Locale<char> kLocale3179{3179, 107, 3, "Quechua (Peru)", "Quechua", "Peru", "quz-PE", "quz", "PE"};
const Locale<char> kLocale1048{1048, 24, 1, "Romanian (Romania)", "Romanian", "Romania", "ro-RO", "ro", "RO"};
const Locale<char> kLocale1047{1047, 23, 1, "Romansh (Switzerland)", "Romansh", "Switzerland", "rm-CH", "rm", "CH"};
const Locale<char> kLocale1049{1049, 25, 1, "Russian (Russia)", "Russian", "Russia", "ru-RU", "ru", "RU"};
// The nine Sami rows share langId 59 with subLangId 1 to 9, but their isoLanguage differs (smn,
// smj, se, sms, sma). A shared langId therefore does not imply a shared ISO language code.
const Locale<char> kLocale9275{9275, 59, 9, "Sami (Inari, Finland)", "Sami", "Inari, Finland", "smn-FI", "smn", "FI"};
const Locale<char> kLocale4155{4155, 59, 4, "Sami (Lule, Norway)", "Sami", "Lule, Norway", "smj-NO", "smj", "NO"};
const Locale<char> kLocale5179{5179, 59, 5, "Sami (Lule, Sweden)", "Sami", "Lule, Sweden", "smj-SE", "smj", "SE"};
const Locale<char> kLocale3131{3131, 59, 3, "Sami (Northern, Finland)", "Sami", "Northern, Finland", "se-FI", "se", "FI"};
const Locale<char> kLocale1083{1083, 59, 1, "Sami (Northern, Norway)", "Sami", "Northern, Norway", "se-NO", "se", "NO"};
const Locale<char> kLocale2107{2107, 59, 2, "Sami (Northern, Sweden)", "Sami", "Northern, Sweden", "se-SE", "se", "SE"};
const Locale<char> kLocale8251{8251, 59, 8, "Sami (Skolt, Finland)", "Sami", "Skolt, Finland", "sms-FI", "sms", "FI"};
const Locale<char> kLocale6203{6203, 59, 6, "Sami (Southern, Norway)", "Sami", "Southern, Norway", "sma-NO", "sma", "NO"};
const Locale<char> kLocale7227{7227, 59, 7, "Sami (Southern, Sweden)", "Sami", "Southern, Sweden", "sma-SE", "sma", "SE"};
const Locale<char> kLocale1103{1103, 79, 1, "Sanskrit (India)", "Sanskrit", "India", "sa-IN", "sa", "IN"};
// Serbian has two code pairs, "sr-BA" (7194 then 6170) and "sr-CS" (3098 then 2074); in each the
// Cyrillic row is listed first and is the one found by codes.
const Locale<char> kLocale7194{7194, 26, 7, "Serbian (Bosnia and Herzegovina, Cyrillic)", "Serbian", "Bosnia and Herzegovina, Cyrillic", "sr-BA", "sr", "BA"};
const Locale<char> kLocale6170{6170, 26, 6, "Serbian (Bosnia and Herzegovina, Latin)", "Serbian", "Bosnia and Herzegovina, Latin", "sr-BA", "sr", "BA"};
const Locale<char> kLocale3098{3098, 26, 3, "Serbian (Serbia and Montenegro, Former, Cyrillic)", "Serbian", "Serbia and Montenegro, Former, Cyrillic", "sr-CS", "sr", "CS"};
const Locale<char> kLocale2074{2074, 26, 2, "Serbian (Serbia and Montenegro, Former, Latin)", "Serbian", "Serbia and Montenegro, Former, Latin", "sr-CS", "sr", "CS"};
const Locale<char> kLocale1132{1132, 108, 1, "Sesotho sa Leboa (South Africa)", "Sesotho sa Leboa", "South Africa", "nso-ZA", "nso", "ZA"};
const Locale<char> kLocale1074{1074, 50, 1, "Setswana (South Africa)", "Setswana", "South Africa", "tn-ZA", "tn", "ZA"};
const Locale<char> kLocale1115{1115, 91, 1, "Sinhala (Sri Lanka)", "Sinhala", "Sri Lanka", "si-LK", "si", "LK"};
const Locale<char> kLocale1051{1051, 27, 1, "Slovak (Slovakia)", "Slovak", "Slovakia", "sk-SK", "sk", "SK"};
const Locale<char> kLocale1060{1060, 36, 1, "Slovenian (Slovenia)", "Slovenian", "Slovenia", "sl-SI", "sl", "SI"};
// The twenty Spanish rows share langId 10, with subLangId values between 1 and 21, listed by
// country name.
const Locale<char> kLocale11274{11274, 10, 11, "Spanish (Argentina)", "Spanish", "Argentina", "es-AR", "es", "AR"};
const Locale<char> kLocale16394{16394, 10, 16, "Spanish (Bolivia)", "Spanish", "Bolivia", "es-BO", "es", "BO"};
const Locale<char> kLocale13322{13322, 10, 13, "Spanish (Chile)", "Spanish", "Chile", "es-CL", "es", "CL"};
const Locale<char> kLocale9226{9226, 10, 9, "Spanish (Colombia)", "Spanish", "Colombia", "es-CO", "es", "CO"};
const Locale<char> kLocale5130{5130, 10, 5, "Spanish (Costa Rica)", "Spanish", "Costa Rica", "es-CR", "es", "CR"};
const Locale<char> kLocale7178{7178, 10, 7, "Spanish (Dominican Republic)", "Spanish", "Dominican Republic", "es-DO", "es", "DO"};
const Locale<char> kLocale12298{12298, 10, 12, "Spanish (Ecuador)", "Spanish", "Ecuador", "es-EC", "es", "EC"};
const Locale<char> kLocale17418{17418, 10, 17, "Spanish (El Salvador)", "Spanish", "El Salvador", "es-SV", "es", "SV"};
const Locale<char> kLocale4106{4106, 10, 4, "Spanish (Guatemala)", "Spanish", "Guatemala", "es-GT", "es", "GT"};
const Locale<char> kLocale18442{18442, 10, 18, "Spanish (Honduras)", "Spanish", "Honduras", "es-HN", "es", "HN"};
const Locale<char> kLocale2058{2058, 10, 2, "Spanish (Mexico)", "Spanish", "Mexico", "es-MX", "es", "MX"};
const Locale<char> kLocale19466{19466, 10, 19, "Spanish (Nicaragua)", "Spanish", "Nicaragua", "es-NI", "es", "NI"};
const Locale<char> kLocale6154{6154, 10, 6, "Spanish (Panama)", "Spanish", "Panama", "es-PA", "es", "PA"};
const Locale<char> kLocale15370{15370, 10, 15, "Spanish (Paraguay)", "Spanish", "Paraguay", "es-PY", "es", "PY"};
const Locale<char> kLocale10250{10250, 10, 10, "Spanish (Peru)", "Spanish", "Peru", "es-PE", "es", "PE"};
const Locale<char> kLocale20490{20490, 10, 20, "Spanish (Puerto Rico)", "Spanish", "Puerto Rico", "es-PR", "es", "PR"};
const Locale<char> kLocale1034{1034, 10, 1, "Spanish (Spain)", "Spanish", "Spain", "es-ES", "es", "ES"};
const Locale<char> kLocale21514{21514, 10, 21, "Spanish (United States)", "Spanish", "United States", "es-US", "es", "US"};
const Locale<char> kLocale14346{14346, 10, 14, "Spanish (Uruguay)", "Spanish", "Uruguay", "es-UY", "es", "UY"};
const Locale<char> kLocale8202{8202, 10, 8, "Spanish (Venezuela)", "Spanish", "Venezuela", "es-VE", "es", "VE"};
const Locale<char> kLocale1089{1089, 65, 1, "Swahili (Kenya)", "Swahili", "Kenya", "sw-KE", "sw", "KE"};
const Locale<char> kLocale2077{2077, 29, 2, "Swedish (Finland)", "Swedish", "Finland", "sv-FI", "sv", "FI"};
const Locale<char> kLocale1053{1053, 29, 1, "Swedish (Sweden)", "Swedish", "Sweden", "sv-SE", "sv", "SE"};
const Locale<char> kLocale1114{1114, 90, 1, "Syriac (Syria)", "Syriac", "Syria", "syr-SY", "syr", "SY"};
const Locale<char> kLocale1064{1064, 40, 1, "Tajik (Tajikistan)", "Tajik", "Tajikistan", "tg-TJ", "tg", "TJ"};
const Locale<char> kLocale2143{2143, 95, 2, "Tamazight (Algeria)", "Tamazight", "Algeria", "tzm-DZ", "tzm", "DZ"};
const Locale<char> kLocale1097{1097, 73, 1, "Tamil (India)", "Tamil", "India", "ta-IN", "ta", "IN"};
const Locale<char> kLocale1092{1092, 68, 1, "Tatar (Russia)", "Tatar", "Russia", "tt-RU", "tt", "RU"};
const Locale<char> kLocale1098{1098, 74, 1, "Telugu (India)", "Telugu", "India", "te-IN", "te", "IN"};
const Locale<char> kLocale1054{1054, 30, 1, "Thai (Thailand)", "Thai", "Thailand", "th-TH", "th", "TH"};
const Locale<char> kLocale1105{1105, 81, 1, "Tibetan (PRC)", "Tibetan", "PRC", "bo-CN", "bo", "CN"};
const Locale<char> kLocale1055{1055, 31, 1, "Turkish (Turkey)", "Turkish", "Turkey", "tr-TR", "tr", "TR"};
const Locale<char> kLocale1090{1090, 66, 1, "Turkmen (Turkmenistan)", "Turkmen", "Turkmenistan", "tk-TM", "tk", "TM"};
const Locale<char> kLocale1058{1058, 34, 1, "Ukrainian (Ukraine)", "Ukrainian", "Ukraine", "uk-UA", "uk", "UA"};
const Locale<char> kLocale1070{1070, 46, 1, "Upper Sorbian (Germany)", "Upper Sorbian", "Germany", "hsb-DE", "hsb", "DE"};
const Locale<char> kLocale1056{1056, 32, 1, "Urdu (Pakistan)", "Urdu", "Pakistan", "ur-PK", "ur", "PK"};
const Locale<char> kLocale1152{1152, 128, 1, "Uyghur (PRC)", "Uyghur", "PRC", "ug-CN", "ug", "CN"};
// The Uzbek rows share "uz-UZ"; the Cyrillic row 2115 comes first.
const Locale<char> kLocale2115{2115, 67, 2, "Uzbek (Uzbekistan, Cyrillic)", "Uzbek", "Uzbekistan, Cyrillic", "uz-UZ", "uz", "UZ"};
const Locale<char> kLocale1091{1091, 67, 1, "Uzbek (Uzbekistan, Latin)", "Uzbek", "Uzbekistan, Latin", "uz-UZ", "uz", "UZ"};
const Locale<char> kLocale1066{1066, 42, 1, "Vietnamese (Vietnam)", "Vietnamese", "Vietnam", "vi-VN", "vi", "VN"};
const Locale<char> kLocale1106{1106, 82, 1, "Welsh (United Kingdom)", "Welsh", "United Kingdom", "cy-GB", "cy", "GB"};
const Locale<char> kLocale1160{1160, 136, 1, "Wolof (Senegal)", "Wolof", "Senegal", "wo-SN", "wo", "SN"};
const Locale<char> kLocale1157{1157, 133, 1, "Yakut (Russia)", "Yakut", "Russia", "sah-RU", "sah", "RU"};
const Locale<char> kLocale1144{1144, 120, 1, "Yi (PRC)", "Yi", "PRC", "ii-CN", "ii", "CN"};
// Last of the 204 rows. A new row also needs a pointer in kLocales and a matching rise in
// kLocaleCount.
const Locale<char> kLocale1130{1130, 106, 1, "Yoruba (Nigeria)", "Yoruba", "Nigeria", "yo-NG", "yo", "NG"};
// clang-format on

} // namespace

// Holds exactly kLocaleCount pointers, one per row above, in the same order. More initializers
// than the count fails to compile. Fewer leaves trailing null pointers, which localeById would
// dereference because it does not check for null. A row left out of the list still compiles but no
// lookup can reach it. A pointer listed twice is found at its first position.
const Locale<char>* const kLocales[kLocaleCount] = {
    &kLocale1078,
    &kLocale1052,
    &kLocale1156,
    &kLocale1118,
    &kLocale5121,
    &kLocale15361,
    &kLocale3073,
    &kLocale2049,
    &kLocale11265,
    &kLocale13313,
    &kLocale12289,
    &kLocale4097,
    &kLocale6145,
    &kLocale8193,
    &kLocale16385,
    &kLocale1025,
    &kLocale10241,
    &kLocale7169,
    &kLocale14337,
    &kLocale9217,
    &kLocale1067,
    &kLocale1101,
    &kLocale2092,
    &kLocale1068,
    &kLocale1133,
    &kLocale1069,
    &kLocale1059,
    &kLocale1093,
    &kLocale8218,
    &kLocale5146,
    &kLocale1150,
    &kLocale1026,
    &kLocale1027,
    &kLocale3076,
    &kLocale5124,
    &kLocale4100,
    &kLocale4,
    &kLocale31748,
    &kLocale1155,
    &kLocale4122,
    &kLocale1050,
    &kLocale1029,
    &kLocale1030,
    &kLocale1164,
    &kLocale1125,
    &kLocale2067,
    &kLocale1043,
    &kLocale3081,
    &kLocale10249,
    &kLocale4105,
    &kLocale9225,
    &kLocale16393,
    &kLocale6153,
    &kLocale8201,
    &kLocale17417,
    &kLocale5129,
    &kLocale13321,
    &kLocale18441,
    &kLocale7177,
    &kLocale11273,
    &kLocale2057,
    &kLocale1033,
    &kLocale12297,
    &kLocale1061,
    &kLocale1080,
    &kLocale1124,
    &kLocale1035,
    &kLocale2060,
    &kLocale3084,
    &kLocale1036,
    &kLocale5132,
    &kLocale6156,
    &kLocale4108,
    &kLocale1122,
    &kLocale1110,
    &kLocale1079,
    &kLocale3079,
    &kLocale1031,
    &kLocale5127,
    &kLocale4103,
    &kLocale2055,
    &kLocale1032,
    &kLocale1135,
    &kLocale1095,
    &kLocale1128,
    &kLocale1037,
    &kLocale1081,
    &kLocale1038,
    &kLocale1039,
    &kLocale1136,
    &kLocale1057,
    &kLocale2141,
    &kLocale1117,
    &kLocale2108,
    &kLocale1076,
    &kLocale1077,
    &kLocale1040,
    &kLocale2064,
    &kLocale1041,
    &kLocale1099,
    &kLocale1087,
    &kLocale1107,
    &kLocale1158,
    &kLocale1159,
    &kLocale1111,
    &kLocale1042,
    &kLocale1088,
    &kLocale1108,
    &kLocale1062,
    &kLocale1063,
    &kLocale2094,
    &kLocale1134,
    &kLocale1071,
    &kLocale2110,
    &kLocale1086,
    &kLocale1100,
    &kLocale1082,
    &kLocale1153,
    &kLocale1146,
    &kLocale1102,
    &kLocale1148,
    &kLocale1104,
    &kLocale2128,
    &kLocale1121,
    &kLocale1044,
    &kLocale2068,
    &kLocale1154,
    &kLocale1096,
    &kLocale1123,
    &kLocale1065,
    &kLocale1045,
    &kLocale1046,
    &kLocale2070,
    &kLocale1094,
    &kLocale1131,
    &kLocale2155,
    &kLocale3179,
    &kLocale1048,
    &kLocale1047,
    &kLocale1049,
    &kLocale9275,
    &kLocale4155,
    &kLocale5179,
    &kLocale3131,
    &kLocale1083,
    &kLocale2107,
    &kLocale8251,
    &kLocale6203,
    &kLocale7227,
    &kLocale1103,
    &kLocale7194,
    &kLocale6170,
    &kLocale3098,
    &kLocale2074,
    &kLocale1132,
    &kLocale1074,
    &kLocale1115,
    &kLocale1051,
    &kLocale1060,
    &kLocale11274,
    &kLocale16394,
    &kLocale13322,
    &kLocale9226,
    &kLocale5130,
    &kLocale7178,
    &kLocale12298,
    &kLocale17418,
    &kLocale4106,
    &kLocale18442,
    &kLocale2058,
    &kLocale19466,
    &kLocale6154,
    &kLocale15370,
    &kLocale10250,
    &kLocale20490,
    &kLocale1034,
    &kLocale21514,
    &kLocale14346,
    &kLocale8202,
    &kLocale1089,
    &kLocale2077,
    &kLocale1053,
    &kLocale1114,
    &kLocale1064,
    &kLocale2143,
    &kLocale1097,
    &kLocale1092,
    &kLocale1098,
    &kLocale1054,
    &kLocale1105,
    &kLocale1055,
    &kLocale1090,
    &kLocale1058,
    &kLocale1070,
    &kLocale1056,
    &kLocale1152,
    &kLocale2115,
    &kLocale1091,
    &kLocale1066,
    &kLocale1106,
    &kLocale1160,
    &kLocale1157,
    &kLocale1144,
    &kLocale1130,
};

// Bound to the same object as the kLocales slot for 1033, so &kDefaultLocale equals the pointer
// localeById(1033) returns. Changing the default means binding this reference to another row
// constant.
const Locale<char>& kDefaultLocale = kLocale1033;

// A linear scan that costs up to kLocaleCount comparisons. The returned pointer refers into the
// static table, is never owned by the caller and stays valid until program exit. For example,
// localeById(1036) returns &kLocale1036, while localeById(0) matches no row and returns null after
// all 204 comparisons.
const Locale<char>* localeById(unsigned long long lcid)
{
    // The range-for takes its bound from the array type, so it always visits exactly kLocaleCount
    // slots in table order.
    for (const Locale<char>* row : kLocales) {
        // Only lcid is compared. langId, subLangId and the ISO codes play no part, so two rows
        // sharing a tag, such as the two "az-AZ" rows, are still told apart here.
        if (row->lcid == lcid)
            return row;
    }
    // A missing identifier neither throws nor logs; the caller gets null and must choose its own
    // row.
    return nullptr;
}

} // namespace nimbral::i18n::internal
