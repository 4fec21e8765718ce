#pragma once

#include <QObject>
#include <QString>

// The pinyin engine: its system and user dictionaries, a search per spelling and the candidates by index. The
// engine is one per process, so there is one wrapper at a time; it closes the engine when it goes.
class PinYinGoogle : public QObject
{
    Q_OBJECT
public:
    explicit PinYinGoogle(QObject *parent = nullptr);
    ~PinYinGoogle() override;

    bool isOpened() const { return opened; }

public Q_SLOTS:
    // Opens "dict_pinyin.dat" and "dict_pinyin_user.dat" under dbPath; false when the engine cannot use them.
    bool open(const QString &dbPath);
    // The number of candidates for a spelling; 0 while the engine is not open.
    int select(const QString &pinyin);
    // Candidate index of the last search; empty when there is none.
    QString getChinese(int index);
    void close();

private:
    bool opened = false;
    // Longest spelling given to the engine, and the longest candidate in UTF-16 units with its terminating zero.
    int maxPinyinLen = 26;
    int maxChineseLen = 26;
};
