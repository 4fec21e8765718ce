#pragma once

#include "GpioController.h"

#include <QtGlobal>

class SpiDevice;

// The sixteen excitation LEDs on their 16-channel constant-current driver ("/dev/spidev2.0": 96-bit
// dot-correction frame, 192-bit grayscale frame, programming mode on GPIO 25, latch on GPIO 20, blanking from
// pwmchip1) and the common LED current, set by the digital potentiometer on "/dev/spidev3.0". No lock: each
// object is used by one thread at a time. Device errors go to standard error and the operation goes on; every
// device is opened and closed per send. A send's result is 0 only when its device opened, took the whole frame and
// closed, and the programming and latch lines took every write of the send (a frame that is not latched never
// reaches the LEDs); setIntensity() and activateLED() answer whether all of theirs did, and ledBlankPWM() whether
// the blanking channel took its period, duty and enable, so that a reader can tell a dark LED from a dark well.
//
// The blanking channel gates every output of the driver: with it stopped every LED is dark, whatever the driver
// last latched. So a frame the driver did not take stops it (the LEDs may then show anything, a lit one included),
// and allDark() stops it besides the dark frames: the ends of light (a read pass, a run's stop, a service test)
// leave every LED dark even with the driver lost. ledBlankPWM() starts it again for the next light.
class LEDController
{
public:
    // The blanking that lets the driver's outputs on: period and duty in ns.
    static constexpr unsigned int BlankPeriod = 1000000;
    static constexpr unsigned int BlankDuty = 50000;

    LEDController();

    void ledcontrollerInit();
    bool ledBlankPWM(unsigned int period, unsigned int duty);
    // Disables the blanking channel: every LED dark. True when the channel took it.
    bool stopBlankPWM();
    // The end of light: the dark frames, latched (active stays 16), and the blanking stopped. True when the
    // blanking took its stop, which darkens every LED whatever became of the frames.
    bool allDark();
    bool setIntensity(double milliamps);
    bool activateLED(unsigned int led);
    void disableLEDs(bool forget);
    void activateLEDtest(unsigned int mask);

    int sendLEDIntensityFineValues();
    int sendLEDIntensityFineValuesTest();
    int sendLEDGrayscaleValues(bool latch);
    int sendLEDGrayscaleValuesTest(bool latch);

    // One transfer on an opened device: receive buffer (or none), transmit buffer, length, clock.
    int readLEDBytes(SpiDevice &device, char *rx, char *tx, unsigned int length, unsigned int speedHz);
    static void pabort(const char *text);

    // The potentiometer code for a current: whole steps of the reference resistance, kept to 0..255.
    quint8 potentiometerCode(double milliamps) const;

    static quint8 mode;   // SPI mode of both devices
    static quint32 speed; // their maximum clock

private:
    // The field of one LED in the frames: the active LED (normal) or the LEDs of the mask (test).
    bool lit(int led, bool test) const;
    int sendDotCorrection(bool test);
    int sendGrayscale(bool test, bool latch);
    int send(const char *device, const unsigned char *bytes, unsigned int length);
    // A driver frame's result, passed on; one that was not taken stops the blanking.
    int frameTaken(int result);

    int m_fixedResistance = 160;   // ohm, subtracted from the reference resistance
    int m_potResistance = 4880;    // ohm over the potentiometer's 256 steps
    quint32 m_spiSpeed = 1000000;  // Hz of every transfer
    quint32 m_active = 16;         // normal: the lit LED, 16 none; test: a bit mask
    int m_dotCorrection[16] = {};
    GpioController m_gpio;
};
