/* A stand-in for the board's closed printer libraries with the same symbol names, so that the loaders are seen
 * to resolve and call them. Each call answers a value made from its arguments; QueryErrState is left out on
 * purpose. */
#include <string.h>

int Sprt_serial_open(const char *device) { return strcmp(device, "/dev/ttymxc1") == 0 ? 3 : -9; }
int Sprt_set_speed(int baud) { return baud / 100; }
int Sprt_set_parity(int dataBits, int stopBits, char parity) { return dataBits * 100 + stopBits * 10 + (parity == 'N'); }
int Sprt_serial_close(void) { return 0; }
int POS_Control_ReSet(void) { return 0; }
int POS_Status_RTQueryTypeStatus(int type) { return type + 1; }
int POS_Output_PrintBmpDirect(const char *path) { return (int)strlen(path); }
int POS_Output_PrintBuffAndFeedLines(int lines) { return lines * 2; }

struct Bitmap
{
    int width;
    int height;
    int depth;
    unsigned char *palette;
    unsigned char *bits;
};

static char info[8];
void *cmpInitPrintInfo(void) { return info; }
int cmpSetPrintName(void *handle, const char *device) { return handle == info ? (int)strlen(device) : -1; }
int cmpSetPrintOrientation(void *handle, signed char orientation) { return handle == info ? orientation : -1; }
int cmpSetPrintDpi(void *handle, unsigned int dpi) { return handle == info ? (int)dpi : -1; }
int cmpStartPrintBmp(void *handle, struct Bitmap *b)
{
    if (handle != info)
        return -1;
    return b->width + b->height + b->depth + (b->palette ? 1000 : 0) + b->bits[0];
}
