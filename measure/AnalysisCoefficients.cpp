/*
 * Copies the test mode and all sixteen crosstalk and gain coefficients out of SystemConfig, so an
 * analysis works on one fixed set.
 */
#include "CurveAnalysis.h"

#include "core/SystemConfig.h"

AnalysisCoefficients AnalysisCoefficients::stored()
{
    SystemConfig *config = SystemConfig::GetInstance();
    AnalysisCoefficients c;
    c.testMode = config->getTestModel();
    for (int i = 0; i < 16; ++i) {
        c.crosstalk[i] = config->getFamHexCrosstalk(static_cast<unsigned char>(i));
        c.gain[i] = config->getFamHexCorrectiontalk(static_cast<unsigned char>(i));
    }
    return c;
}
