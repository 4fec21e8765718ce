/*
 * Converts between a SampleInfoModel and a flat JSON object whose values are all strings. toJson
 * writes the object, isComplete checks one against the name list of allMembers(), and fill and key
 * read it back. All three sides build the numbered curve names with curveName, so they agree on
 * them. Reads go through member(), which turns an absent or non-string value into an empty text,
 * so a caller that must tell absence from emptiness runs isComplete before fill.
 */
#include "SampleJson.h"

#include "ServerJson.h"
#include "datastore/SampleInfoModel.h"

#include <QDate>
#include <QStringList>
#include <QTime>

namespace SampleJson {
namespace {

// The names outside the two curves. A member added to toJson has to be added here too, or
// isComplete lets records without it pass.
const char *const TextMembers[] = {"data_key", "test_type", "ct",   "sample_id",  "hole_num",
                                   "channel",  "result",    "test_time", "upload_time"};

std::string text(const QString &s) { return s.toStdString(); }

// Floating values: six significant digits, no trailing zeros.
std::string number(double v) { return text(QString::number(v, 'g', 6)); }

// Names count from one, array indexes from zero: index 0 with "data" gives "data1".
std::string curveName(const char *prefix, int i) { return prefix + std::to_string(i + 1); }

QString member(const Json::Value &element, const std::string &name)
{
    return ServerJson::stringMember(element, name.c_str()).value_or(QString());
}

bool isStringMember(const Json::Value &object, const std::string &name)
{
    // find() adds nothing on a miss, unlike operator[] on a mutable value. It throws on arrays and
    // strings, which is why isComplete passes in the result of asObject.
    const Json::Value *m = object.find(name.data(), name.data() + name.size());
    return m && m->isString();
}

bool isMember(const Json::Value &object, const std::string &name)
{
    return object.find(name.data(), name.data() + name.size()) != nullptr;
}

// Every name of a record, in the order the checks visit them.
const std::vector<std::string> &allMembers()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n(std::begin(TextMembers), std::end(TextMembers));
        for (int i = 0; i < SampleInfoModel::CurvePoints; ++i)
            n.push_back(curveName("data", i));
        for (int i = 0; i < SampleInfoModel::CurvePoints; ++i)
            n.push_back(curveName("fitting_data", i));
        return n;
    }();
    return names;
}

} // namespace

// A null date leaves its part empty, as in " 08:05:09"; fill rejects that, because the empty part
// splits into one piece instead of three.
QString stamp(const QDate &date, const QTime &time)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time.toString(QStringLiteral("hh:mm:ss"));
}

Json::Value toJson(const SampleInfoModel &model, const QString &uploadTime)
{
    Json::Value r(Json::objectValue);
    r["data_key"] = text(model.m_key);
    r["test_type"] = text(QString::number(model.m_panelType));
    r["sample_id"] = text(model.m_sampleId);
    r["hole_num"] = text(model.m_pieId);
    r["channel"] = text(QString::number(model.m_isDone));
    r["result"] = text(QString::number(model.m_result));
    // Six significant digits go out, so 12.3456789 is sent as "12.3457" and reads back as that.
    r["ct"] = number(model.m_ctValue);
    r["test_time"] = text(stamp(model.m_date, model.m_time));
    r["upload_time"] = text(uploadTime);
    for (int i = 0; i < SampleInfoModel::CurvePoints; ++i) {
        r[curveName("data", i)] = number(model.m_data[i]);
        r[curveName("fitting_data", i)] = number(model.m_proData[i]);
    }
    return r;
}

// Members outside the list are ignored, and an empty string counts as present.
bool isComplete(const Json::Value &element)
{
    const Json::Value &o = ServerJson::asObject(element);
    for (const std::string &name : allMembers()) {
        if (!isMember(o, name))
            return false;
    }
    for (const std::string &name : allMembers()) {
        if (!isStringMember(o, name))
            return false;
    }
    return true;
}

QString key(const Json::Value &element) { return member(element, "data_key"); }

bool fill(const Json::Value &element, SampleInfoModel *model)
{
    // Empty parts are kept so that positions hold: two spaces between date and time make the
    // second part empty, and the clock test below then fails.
    const QStringList moment = member(element, "test_time").split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (moment.size() < 2)
        return false;
    const QStringList day = moment.at(0).split(QLatin1Char('-'), Qt::KeepEmptyParts);
    const QStringList clock = moment.at(1).split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (day.size() < 3 || clock.size() < 3)
        return false;

    // All checks that can refuse come before this line, so a false result leaves the model
    // untouched. Number texts that do not parse are stored as 0.
    model->m_key = key(element);
    model->m_panelType = member(element, "test_type").toInt();
    model->m_sampleId = member(element, "sample_id");
    // One member feeds both fields, while toJson sends m_pieId alone.
    model->m_sbtId = model->m_pieId = member(element, "hole_num");
    model->m_isDone = qint8(member(element, "channel").toInt());
    model->m_result = qint8(member(element, "result").toInt());
    // QDate and QTime are null when given an impossible value.
    model->m_date = QDate(day.at(0).toInt(), day.at(1).toInt(), day.at(2).toInt());
    model->m_time = QTime(clock.at(0).toInt(), clock.at(1).toInt(), clock.at(2).toInt(), 0);
    model->m_ctValue = member(element, "ct").toDouble();
    for (int i = 0; i < SampleInfoModel::CurvePoints; ++i) {
        model->m_data[i] = member(element, curveName("data", i)).toDouble();
        model->m_proData[i] = member(element, curveName("fitting_data", i)).toDouble();
    }
    return true;
}

} // namespace SampleJson
