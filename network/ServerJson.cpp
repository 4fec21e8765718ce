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
