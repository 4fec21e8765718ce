#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QTranslator>
#include <utility>

// Translates chosen source texts of a context, so that a test controls what a translated name or text reads.
class TextTranslator : public QTranslator
{
public:
    TextTranslator(const char *context, QHash<QString, QString> texts) : m_context(context), m_texts(std::move(texts))
    {
        QCoreApplication::installTranslator(this);
    }
    ~TextTranslator() override { QCoreApplication::removeTranslator(this); }
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (m_context != context)
            return QString();
        return m_texts.value(QString::fromUtf8(source));
    }

private:
    QByteArray m_context;
    QHash<QString, QString> m_texts;
};
