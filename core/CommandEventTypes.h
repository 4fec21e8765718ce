#pragma once

// The numbers that travel on the command bus (the sendCmd signals of screens and dialogs, handled by the main
// window) and the event numbers that come back to screens and dialogs through serialEventHandle. They are the
// vocabulary of the whole program: never renumber them.

// Commands. Numbers 4 to 21 are controller commands that the main window passes on to the controller link as they
// are; the controller link defines them.
enum CommandType : int {
    Cmd_getTimeSequencTimes = 1,
    Cmd_sendTimingSequenc = 2,
    Cmd_setBackBtnVisible = 28,
    Cmd_setHomeBtnEnabled = 29,
    Cmd_touchCalibration = 30,
    Cmd_goBack = 31,
    Cmd_print = 32,
    Cmd_printSecondary = 33,
    Cmd_hideShutdownBtn = 34,
    Cmd_keyBeep = 35,
    Cmd_rebuildUdpSocket = 37,
    Cmd_sampleUpload = 38,
    Cmd_singleSampleUpload = 39,
    Cmd_sampleInfoDownload = 40,
    Cmd_sampleDownload = 41,
    Cmd_pingServer = 42,
    Cmd_getUpgradePackageInfo = 43,
    Http_sampleUploadProgress = 44,    // event: upload page done, int percent
    Http_sampleDownloadProgress = 45,  // event: download page done, int percent
    Cmd_DownloadOtaFile = 46,
    Http_otaDownloadProgress = 47,     // event: package bytes, unsigned 64-bit percent
    Cmd_StopCurrRequest = 48,
    Cmd_clearServerSample = 49,
    Cmd_reopenDatabase = 50,
    Cmd_ntpOnOff = 51,
    Cmd_commitDatabase = 52,
    Cmd_partSampleUpload = 53,
    Cmd_getNetTime = 58,
    Cmd_setLogoBtnEnabled = 59,
};

// Events. Controller events carry the whole result frame as a byte array, the others an int or a bool.
enum WorkStateEvent : int {
    WS_SYS_INIT_RESULT = 3,
    WS_CTL81_RESULT = 4,
    WS_CTL82_RESULT = 5,
    WS_PRINT_DONE = 6,
    WS_GET_TIMES = 7,
    WS_TIMESEQ_DONE = 9,
    WS_TIMESEQ_TIMEOUT = 10,
    WS_STOP_TEST_DONE = 11,
    WS_ITEM_TEST_DATA = 12,
    WS_CTL83_RESULT = 13,
    WS_CTL80_RESULT = 14,
    WS_CTL87_RESULT = 15,
    WS_CTL86_RESULT = 16,
    WS_PD_GAIN_SET_DONE = 17,
    WS_ADC_TEST_DATA = 18,
    WS_WIND_TEST_DONE = 19,
    WS_CTL88_RESULT = 20,
    WS_CTL85_RESULT = 21,
    WS_CTL89_RESULT = 22,
    WS_CTL90_RESULT = 23,
    WS_CTL96_RESULT = 24,
    WS_TEMP_VALUE = 25,
    WS_TOUCH_CALIBRATION_DONE = 26,
    WS_UDISK_CHECK = 27,
    WS_PRINTER_CHECK = 28,
    WS_CMD_ACK_ERR = 29,
    WS_TEST_STATE_7 = 30,
    WS_MCU_UPDATE_DATA = 31,
    WS_MCU_UPDATE_CHECK = 32,
};

// The commands that go to the HTTP worker: the main window hands them over, the worker takes no others.
inline bool isServerCommand(int cmd)
{
    switch (cmd) {
    case Cmd_sampleUpload:
    case Cmd_singleSampleUpload:
    case Cmd_sampleInfoDownload:
    case Cmd_sampleDownload:
    case Cmd_pingServer:
    case Cmd_getUpgradePackageInfo:
    case Cmd_DownloadOtaFile:
    case Cmd_StopCurrRequest:
    case Cmd_clearServerSample:
    case Cmd_partSampleUpload:
        return true;
    default:
        return false;
    }
}
