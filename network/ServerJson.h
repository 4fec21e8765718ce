#pragma once

#include <QByteArray>
#include <QString>
#include <json/json.h>
#include <optional>

// Reading the server's answers and writing request bodies. No answer content may end the program: jsoncpp throws
// on deep nesting and on member access to arrays and strings, so every read here is total.
namespace ServerJson {

// Parses the answer as jsoncpp's classic reader does (trailing text accepted); false when it is not JSON, and
// also when the reader throws.
bool parse(const QByteArray &text, Json::Value *out);

// What the reader can make of a text, told from the text alone without making it: each value costs the reader about
// a hundred bytes whatever its text, so a few megabytes of commas and brackets are hundreds of megabytes parsed.
struct Extent
{
    // At least the number of values the reader makes: the whole, and each member or element (the first of a
    // container counted by its opening bracket, every further one by the comma before it).
    qint64 values = 0;
    // The deepest nesting of arrays and objects.
    int depth = 0;
};
// Counts over the text as the reader reads it: strings (with their escapes) and comments (/* */ and // to the line's
// end) hold no structure, and the count ends with the first value, after which the reader reads nothing more. A text
// whose first value is no array or object holds one value.
Extent extentOf(const QByteArray &text);

// The value itself when it is an object; any other value reads as an object without members.
const Json::Value &asObject(const Json::Value &value);

// The member's text when the object (see asObject) holds it as a string; nothing otherwise.
std::optional<QString> stringMember(const Json::Value &object, const char *name);

// Case-sensitive containment of an expected text in a member's text; false when the member is missing.
bool contains(const std::optional<QString> &text, const QString &expected);

// The server's "I did not understand the request" answer: "ack" and "result" both strings, "ack" holding "cmd".
bool isServerCommandError(const Json::Value &answer);

// One compact line ended by a line feed, members sorted, non-ASCII written as \u escapes.
QByteArray compact(const Json::Value &value);

} // namespace ServerJson
