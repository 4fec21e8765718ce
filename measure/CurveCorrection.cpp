/*
 * Corrects single curves, either in an array of forty values or in a Pcrlist list. Integer steps
 * go through wrappingAdd and wrappingSub, because signed overflow is undefined in C++, and scaled
 * values go through truncatedToInt.
 */
#include "CurveCorrection.h"

#include "core/SaturatingCast.h"
#include "measure/Logging.h"

#include <QDebug>
#include <cstdint>

namespace CurveCorrection {

int wrappingAdd(int a, int b)
{
    // Unsigned arithmetic wraps modulo 2^32, so the largest int plus 1 gives the smallest.
    return int(std::uint32_t(a) + std::uint32_t(b));
}

int wrappingSub(int a, int b)
{
    return int(std::uint32_t(a) - std::uint32_t(b));
}

void dealDropData(Pcrlist &lists, List *work, List *raw, int a)
{
    if (a < 2 || a >= lists.list_size(work) || a >= lists.list_size(raw))
        return;
    const int r0 = lists.list_get_pos(raw, a - 2);
    const int r1 = lists.list_get_pos(raw, a - 1);
    const int r2 = lists.list_get_pos(raw, a);
    // A fall in either step is enough to hold the value.
    if (r1 < r0 || r2 < r1) {
        lists.list_set_pos(work, a, lists.list_get_pos(work, a - 1));
        return;
    }
    // Position a - 1 is rebuilt as well, replacing a value held there earlier. Raw 100, 104, 110
    // with work 90 at a - 2 gives 94 and 100.
    const int w1 = wrappingAdd(lists.list_get_pos(work, a - 2), wrappingSub(r1, r0));
    lists.list_set_pos(work, a - 1, w1);
    lists.list_set_pos(work, a, wrappingAdd(w1, wrappingSub(r2, r1)));
}

void subtractMinimum(int v[Cycles])
{
    int lowest = v[0];
    for (int l = 10; l < Cycles; ++l)
        if (v[l] < lowest)
            lowest = v[l];
    for (int l = 0; l < Cycles; ++l)
        v[l] = wrappingSub(v[l], lowest);
}

void findmin(Pcrlist &lists, List *work)
{
    if (lists.list_size(work) < Cycles)
        return;
    int v[Cycles];
    readCurve(lists, work, v);
    subtractMinimum(v);
    writeCurve(lists, work, v);
}

bool correctCrosstalk(int v[Cycles], const int o[Cycles], const std::function<double()> &readCoefficient,
                      const char *traceLine, const char *levelLine)
{
    if (!(wrappingSub(o[39], o[8]) > 500))
        return false;
    const double k = readCoefficient();
    for (int l = 10; l < Cycles; ++l) {
        // The threshold uses o[8], but the baseline is o[9]. With v 1000, k 0.02 and a rise of
        // 630, 987.4 becomes 987.
        v[l] = truncatedToInt(double(v[l]) - k * (double(o[l]) - double(o[9])));
        qCDebug(lcMeasure) << traceLine;
    }
    qCDebug(lcMeasure) << levelLine << k;
    return true;
}

void correctGain(int v[Cycles], double g)
{
    for (int l = 0; l < Cycles; ++l)
        v[l] = truncatedToInt(double(v[l]) * g);
}

void readCurve(Pcrlist &lists, List *list, int v[Cycles])
{
    ListNode *node = list->first;
    for (int l = 0; l < Cycles; ++l) {
        // If the node chain ends early, the remaining positions go through the list's own
        // accessor.
        if (!node) {
            v[l] = lists.list_get_pos(list, l);
            continue;
        }
        v[l] = node->value;
        node = node->next;
    }
}

void writeCurve(Pcrlist &lists, List *list, const int v[Cycles])
{
    ListNode *node = list->first;
    for (int l = 0; l < Cycles; ++l) {
        if (!node) {
            lists.list_set_pos(list, l, v[l]);
            continue;
        }
        node->value = v[l];
        node = node->next;
    }
}

} // namespace CurveCorrection
