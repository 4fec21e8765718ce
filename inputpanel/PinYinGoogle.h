#pragma once

#include <QObject>
#include <QString>

// The pinyin engine's wrapper. The engine is not linked in yet: opening its dictionaries finds none.
class PinYinGoogle : public QObject
{
    Q_OBJECT
public:
    explicit PinYinGoogle(QObject *parent = nullptr) : QObject(parent) {}

public Q_SLOTS:
    // Opens the engine's dictionaries under dbPath; false while there is no engine.
    bool open(const QString &dbPath);
};
