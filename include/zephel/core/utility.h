/// \file
/// Free functions shared across the engine: the time of day for the log, the
/// reader and writers of the attribute text, number readers; and, through
/// geometry.h, the geometry tests.
///
/// The attribute text is a run of "key:value," items, the form in which
/// objects serialize themselves and the configuration file is written:
/// \code
/// std::string record = "id:3,pos-x:" + zp::toString(2.5f) + ",is_visible:" + zp::toString(true) + ",";
/// zp::match(record, "pos-x");    // "2.5"
/// zp::match(record, "missing");  // ""
/// \endcode
#pragma once

#include <string>

#include <zephel/geometry/Box.h>
#include <zephel/geometry/Path.h>
#include <zephel/geometry/Vector.h>
#include <zephel/geometry/geometry.h>

namespace zp {

/// The engine's version as the banner prints it, "4.16".
std::string engineVersion();

/// The local time of day as "HH:MM:SS", or "(time error)". The text lives in
/// one buffer that the next call overwrites.
const char* getTimeString();

/// The value of the first item with the key in an attribute text (white space
/// removed, items "key:value,"), or an empty string. An empty text looks the key
/// up among the items of the last text parsed, so that many keys are read
/// from one parse. When memory runs out the result is empty, with one of the
/// unlevelled lines "match(): unable to allocate key array!",
/// "match(): unable to allocate val array!" or "match(): Unable to call strdup()!".
std::string match(std::string text, std::string key);
/// The same value as match(text, key) finds, but with the white space inside
/// it kept, each run as one space ("1 2|3 4|" stays so). Reads text alone:
/// match()'s parse cache is neither read nor replaced.
std::string matchKeepingSpaces(const std::string& text, const std::string& key);

/// Leading white space, an optional sign, then digits up to the first other
/// character; 0 when there are none. Values beyond int clamp to its limits.
int parseInt(const std::string& text);
/// A leading decimal number, rest ignored; 0 when there is none. Values beyond
/// float become infinite.
float parseFloat(const std::string& text);

/// The decimal form of the number, as an attribute value.
std::string toString(int i);
/// The number with up to six significant digits ("2.5", "1e+07"), as an
/// attribute value.
std::string toString(float f);
/// "true" or "false", as an attribute value.
std::string toString(bool b);
/// Every node as "x y|", whatever the path's index.
std::string toString(const Path& path);

/// Text as an attribute value that match() hands back whole: each byte that
/// match() drops or splits at (white space, "," and ":") and "%" itself become
/// "%" and two upper-case hexadecimal digits ("a b:c" gives "a%20b%3Ac");
/// every other byte, UTF-8 included, stays as it is.
std::string escapeValue(const std::string& text);
/// The text that escapeValue wrote: each "%" and two hexadecimal digits (of
/// either case) that stand for a byte escapeValue escapes become that byte;
/// any other "%" stays, so values written before escaping read as before.
std::string unescapeValue(const std::string& value);

}  // namespace zp
