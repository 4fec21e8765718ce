#pragma once

#include <QLoggingCategory>

// The category of every debug line of this library ("vetpcr.measure"). The debug log writes the line without it;
// it tells a handler, or a rule, which library a line comes from.
Q_DECLARE_LOGGING_CATEGORY(lcMeasure)
