#pragma once

#include "SimulatedAdc.h"

// The thermistors as the ADC sees them: a temperature turned into the code of the sensor's share of its divider,
// by inverting the conversions the readers apply (Steinhart-Hart solved for the ratio, the KS103J2 table
// interpolated, the beta formula solved for the resistance). A resistance above the pull-up would need a code
// above the converter's largest positive code and reads over range.
namespace SimSensors {
enum Sensor {
    BlockSc30,        // input 2
    BlockSc30F,       // input 2
    BlockKs103j2,     // input 2
    LidNcu18xh103,    // input 5
    LidNcu18xh103New, // input 4
    SinkNtcalvg03,    // input 3
};

// The sensor and ADC input of the block ("SensorVer/Ver"), lid ("LidSensorVer/Ver") and heat sink.
Sensor blockSensor(int sensorVer);
Sensor lidSensor(int lidSensorVer);
int inputOf(Sensor sensor);

// The thermistor's resistance at a temperature.
double resistance(Sensor sensor, double celsius);
// The reading of the sensor at a temperature.
SimulatedAdc::Reading reading(Sensor sensor, double celsius);
} // namespace SimSensors
