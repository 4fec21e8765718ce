#include "ServerJson.h"

#include <exception>

// The classic reader and writer give the byte forms the server already knows; their newer replacements differ
// (no final line feed, other escapes).
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace ServerJson {

bool parse(const QByteArray &text, Json::Value *out)
{
    try {
        Json::Reader reader;
        Json::Value value;
        if (!reader.parse(text.constData(), text.constData() + text.size(), value, false))
            return false;
        // Handed over, not copied: an answer of many members is many allocations.
        out->swap(value);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

Extent extentOf(const QByteArray &text)
{
    Extent extent;
    extent.values = 1;
    const char *const p = text.constData();
    const qsizetype n = text.size();
    int depth = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        if (c == '/' && i + 1 < n && p[i + 1] == '*') {
            // To the first "*/" after the opening "/*"; an open comment ends the reading.
            for (i += 2; i + 1 < n && !(p[i] == '*' && p[i + 1] == '/'); ++i) {
            }
            if (i + 1 >= n)
                return extent;
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && p[i + 1] == '/') {
            for (i += 2; i < n && p[i] != '\n' && p[i] != '\r'; ++i) {
            }
            continue;
        }
        if (depth == 0 && c != '[' && c != '{') {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
                continue;
            // The first value is no array or object: the reader takes it alone, or nothing.
            return extent;
        }
        switch (c) {
        case '"':
            // To the closing quote; a backslash takes the character after it with it.
            for (++i; i < n && p[i] != '"'; ++i)
                if (p[i] == '\\')
                    ++i;
            break;
        case '[':
        case '{':
            ++extent.values;
            extent.depth = qMax(extent.depth, ++depth);
            break;
        case ']':
        case '}':
            // The first value is whole: the reader reads nothing after it.
            if (--depth == 0)
                return extent;
            break;
        case ',':
            ++extent.values;
            break;
        default:
            break;
        }
    }
    return extent;
}

const Json::Value &asObject(const Json::Value &value)
{
    static const Json::Value empty(Json::objectValue);
    return value.isObject() ? value : empty;
}

std::optional<QString> stringMember(const Json::Value &object, const char *name)
{
    const Json::Value &o = asObject(object);
    const Json::Value *member = o.find(name, name + qstrlen(name));
    if (!member || !member->isString())
        return std::nullopt;
    return QString::fromStdString(member->asString());
}

bool contains(const std::optional<QString> &text, const QString &expected)
{
    return text && text->contains(expected, Qt::CaseSensitive);
}

bool isServerCommandError(const Json::Value &answer)
{
    const std::optional<QString> ack = stringMember(answer, "ack");
    return ack && stringMember(answer, "result") && ack->contains(QLatin1String("cmd"), Qt::CaseSensitive);
}

QByteArray compact(const Json::Value &value)
{
    Json::FastWriter writer;
    return QByteArray::fromStdString(writer.write(value));
}

} // namespace ServerJson
