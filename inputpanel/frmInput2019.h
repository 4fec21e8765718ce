#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

// The on-screen input panel as start-up and the main window configure it. The keyboard itself comes later; this
// widget keeps every setting it is given, so that the configuration can be checked and the real panel can take
// the same calls.
class frmInput2019 : public QWidget
{
    Q_OBJECT
public:
    // The one panel, made on the first call (also when several threads ask at once).
    static frmInput2019 *Instance();
    // Deletes the panel so that the next Instance() makes a new one (tests only).
    static void resetInstanceForTests();

    // Font family and the point sizes of the key texts and of the candidate texts.
    void setFontInfo(QString const &family, int keySize, int candidateSize);
    // Stores the size and fixes the panel to it.
    void setFixedSize2(int width, int height);
    void setIconSize(int width, int height);
    // Height of the candidate strip at the top of the panel.
    void setTopHeight(int height);
    // Colour scheme by name ("brown", ...).
    void setStyleName(QString const &name);
    // Placement mode ("control": next to the focused field).
    void setPosition(QString const &position);
    // "zhuyin", "chinese" (pinyin) or "english".
    void setInputType(QString const &type);
    // Reads the panel's translated texts again after a language change.
    void reTranslateUI();

    QString fontFamily() const { return m_fontFamily; }
    int keyFontSize() const { return m_keyFontSize; }
    int candidateFontSize() const { return m_candidateFontSize; }
    QSize fixedSize2() const { return m_fixedSize; }
    QSize iconSize() const { return m_iconSize; }
    int topHeight() const { return m_topHeight; }
    QString styleName() const { return m_styleName; }
    QString position() const { return m_position; }
    QString inputType() const { return m_inputType; }
    int retranslateCount() const { return m_retranslateCount; }

private:
    explicit frmInput2019(QWidget *parent = nullptr);

    QString m_fontFamily;
    int m_keyFontSize = 0;
    int m_candidateFontSize = 0;
    QSize m_fixedSize;
    QSize m_iconSize;
    int m_topHeight = 0;
    QString m_styleName;
    QString m_position;
    QString m_inputType;
    int m_retranslateCount = 0;
};
