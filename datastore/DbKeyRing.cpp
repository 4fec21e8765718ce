/*
 * Stores the database keys as one small JSON object; each change loads the whole ring, alters it
 * in memory and writes it back. A key change calls beginChange before the re-key, then settle once
 * it has taken effect or abandonChange if it failed. Between those calls the ring holds both keys,
 * so knownKeys can offer whichever one the database ended up under.
 */
#include "DbKeyRing.h"

#include "core/SystemConfig.h"
#include "datastore/Logging.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/Syncer.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString Current = QStringLiteral("current");
const QString Pending = QStringLiteral("pending");
const QString Previous = QStringLiteral("previous");
} // namespace

QString DbKeyRing::path() { return Paths::app(QStringLiteral("config/DbKeyRing.json")); }

DbKeyRing::Keys DbKeyRing::read()
{
    QFile f(path());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    if (!doc.isObject()) {
        qCWarning(lcDatastore) << "DbKeyRing: key ring unreadable, ignored";
        return {};
    }
    const QJsonObject o = doc.object();
    // A name that is absent or holds no string gives an empty key, which knownKeys skips.
    return {o.value(Current).toString(), o.value(Pending).toString(), o.value(Previous).toString()};
}

bool DbKeyRing::write(const Keys &keys)
{
    QJsonObject o;
    o.insert(Current, keys.current);
    o.insert(Pending, keys.pending);
    o.insert(Previous, keys.previous);
    QDir().mkpath(QFileInfo(path()).absolutePath());
    const bool ok = FileOps::writeReplacing(path(), QJsonDocument(o).toJson(QJsonDocument::Compact),
                                            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The rename that put the file in place is durable only once the folder is flushed.
    Syncer::sync();
    if (!ok)
        qCWarning(lcDatastore) << "DbKeyRing: key ring could not be written";
    return ok;
}

bool DbKeyRing::beginChange(const QString &newKey)
{
    Keys keys = read();
    keys.pending = newKey;
    return write(keys);
}

bool DbKeyRing::abandonChange()
{
    Keys keys = read();
    if (keys.pending.isEmpty())
        return true;
    keys.pending.clear();
    return write(keys);
}

bool DbKeyRing::settle(const QString &key)
{
    const Keys old = read();
    Keys keys = old;
    // With current A and pending B, settle(B) leaves current B and previous A; a second settle(B)
    // finds the ring equal and writes nothing, so previous stays A.
    if (keys.current != key) {
        if (!keys.current.isEmpty())
            keys.previous = keys.current;
        keys.current = key;
    }
    keys.pending.clear();
    return keys == old || write(keys);
}

QStringList DbKeyRing::knownKeys()
{
    SystemConfig *config = SystemConfig::GetInstance();
    const Keys ring = read();
    QStringList out;
    // Order matters: DbManage takes the first key that reads the file, and pending precedes
    // current because a re-key may have committed before settle ran.
    for (const QString &key : {config->getDbKey(), ring.pending, ring.current, ring.previous,
                               config->getBackupDbKey()}) {
        if (!key.isEmpty() && !out.contains(key))
            out << key;
    }
    return out;
}
