#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <json/json.h>

class SampleInfoModel;

// The JSON form of one sample row on the server link: 89 members, every one a JSON string. Uploads write it,
// downloads read it back.
namespace SampleJson {

// "yyyy-MM-dd hh:mm:ss", the form of "test_time", "upload_time" and a body's "data_time".
QString stamp(const QDate &date, const QTime &time);

// The record of a row, stamped with the moment its body is built.
Json::Value toJson(const SampleInfoModel &model, const QString &uploadTime);

// True when the element (any other value reads as an object without members) holds all 89 members, each a
// string.
bool isComplete(const Json::Value &element);

// Fills the record from a complete element; false when "test_time" does not split into a date and a time. An
// impossible date or time leaves that field null.
bool fill(const Json::Value &element, SampleInfoModel *model);

// The key of a complete element.
QString key(const Json::Value &element);

} // namespace SampleJson
