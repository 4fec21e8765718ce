#pragma once

#include <QtGlobal>

struct PidParam_t
{
    double Kp;  // output per degree
    double Ti;  // integral time, s
    double Td;  // derivative time, s
};

// The three control loops of the instrument: the block (cooler), the lid and the heat sink. Each turns a set
// point and a measured temperature into an output in [m_outMin, m_outMax] with a proportional, integral and
// derivative term (the derivative acts on the measured value) and conditional integration.
//
// No lock, and a computation allocates nothing: one object is used by one thread at a time, and its users
// write the fields directly between computations. Stamps are monotonic microseconds of the clock, so a set
// wall clock cannot make a step's dt negative.
class PidController
{
public:
    PidController();

    double compute(double setPoint, double measured);        // block loop
    double computelid(double setPoint, double measured);     // lid loop
    double compuHeatSink(double setPoint, double measured);  // heat-sink loop

    void init_cooler_PID();
    void init_lid_PID();
    void init_HeatSink_PID();

    // Clamps *value to [low, high]; true when it changed it.
    static bool latchValue(double *value, double low, double high);

    double m_outMin = -1.0;
    double m_outMax = 1.0;
    double m_coolerLastInput = 0;
    double m_lidLastInput = 0;
    double m_sinkLastInput = 0;
    double m_coolerIntegral = 0;
    double m_lidIntegral = 0;
    double m_sinkIntegral = 0;
    qint64 m_coolerStamp;
    qint64 m_lidStamp;
    qint64 m_sinkStamp;
    PidParam_t m_coolerParam = {0.05, 100.0, 0.0};
    PidParam_t m_lidParam = {0.05, 100.0, 0.0};
    PidParam_t m_sinkParam = {0.05, 100.0, 0.0};

private:
    double step(double setPoint, double measured, double &lastInput, double &integral, qint64 &stamp,
                const PidParam_t &param);
};
