#pragma once

// Looking at what a painted widget draws and what it declares: shared by the tests of the painted widgets.

#include <QColor>
#include <QImage>
#include <QList>
#include <QMetaProperty>
#include <QPair>
#include <QVariant>
#include <QWidget>
#include <QtTest>

namespace WidgetProbe {

// Paints the widget into a transparent image: only what the widget itself draws shows up.
inline QImage paintOf(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline bool isNear(QColor a, QColor b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

// The properties the widget's own class declares are exactly `expected`, each writable and at its value. A failure
// is recorded in the running test; the caller returns on QTest::currentTestFailed().
inline void verifyOwnProperties(const QObject &object, const QList<QPair<const char *, QVariant>> &expected)
{
    const QMetaObject *meta = object.metaObject();
    QCOMPARE(meta->propertyCount() - meta->propertyOffset(), int(expected.size()));
    for (const auto &[name, value] : expected) {
        const QMetaProperty property = meta->property(meta->indexOfProperty(name));
        QVERIFY2(property.isWritable(), name);
        QCOMPARE(property.read(&object), value);
    }
}

} // namespace WidgetProbe
