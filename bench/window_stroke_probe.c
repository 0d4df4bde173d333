/* The X side of bench/window_stroke.sh: moves the pointer over the app's window
 * at a steady rate and reads back single pixels of the window, so that the time
 * from the last move to the picture showing it can be measured to the
 * millisecond (a screenshot tool takes longer than a frame).
 *
 *   window_stroke_probe wait WINDOW SCALE X Y purple|light SECONDS
 *       waits until the stage pixel (X, Y) has the colour; prints the seconds waited.
 *   window_stroke_probe stroke WINDOW SCALE PID MOVES RATE
 *       with the button already held, moves the pointer MOVES times at RATE moves a
 *       second in a scribble over the paint screen's canvas, the last move onto a
 *       spot the scribble never touches; then waits for that spot to turn dark.
 *       Prints the lag after the last move, the app's CPU use during the stroke
 *       (PID's user and system time over the stroke's wall time) and its resident
 *       memory: the most seen during the stroke, after it, and the process's peak.
 *   window_stroke_probe latency WINDOW SCALE PID MOVES RATE
 *       with the button already held, moves the pointer MOVES times at RATE moves a
 *       second along rows over the canvas, each move 10 stage pixels from the last
 *       onto paper, and reads the pixel under each new point back until it turns
 *       dark. Prints the median, 95th percentile and largest time from a move to
 *       its ink on the screen, and the app's CPU use during the moves.
 * Pointer moves are XWarpPointer calls: the server moves the real pointer, with
 * the held button, as a mouse would.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static void sleep_until(double ms) {
    double left = ms - now_ms();
    if (left > 0) {
        struct timespec ts = {(time_t)(left / 1e3), (long)(fmod(left, 1e3) * 1e6)};
        nanosleep(&ts, NULL);
    }
}

static void pixel(Display* dpy, Window win, int x, int y, int* r, int* g, int* b) {
    XImage* image = XGetImage(dpy, win, x, y, 1, 1, AllPlanes, ZPixmap);
    *r = *g = *b = -1;
    if (!image)
        return;
    unsigned long p = XGetPixel(image, 0, 0);
    *r = (int)((p >> 16) & 0xFF);
    *g = (int)((p >> 8) & 0xFF);
    *b = (int)(p & 0xFF);
    XDestroyImage(image);
}

static int is_purple(int r, int g, int b) {
    return r >= 40 && g <= 40 && b >= 20 && r > b && r > g + 30;
}

static int is_light(int r, int g, int b) {
    return r >= 240 && g >= 240 && b >= 240;
}

static int is_dark(int r, int g, int b) {
    return r >= 0 && r < 70 && g < 70 && b < 70;
}

/* /proc/PID/NAME into buf, as a string; false when it cannot be read. */
static int read_proc(int pid, const char* name, char* buf, size_t size) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/%s", pid, name);
    FILE* f = fopen(path, "r");
    if (!f)
        return 0;
    size_t n = fread(buf, 1, size - 1, f);
    fclose(f);
    buf[n] = 0;
    return 1;
}

/* Seconds of CPU the process has used, user and system. */
static double cpu_seconds(int pid) {
    char buf[1024];
    if (!read_proc(pid, "stat", buf, sizeof buf))
        return -1;
    char* p = strrchr(buf, ')');
    unsigned long utime = 0, stime = 0;
    if (!p || sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return -1;
    return (double)(utime + stime) / (double)sysconf(_SC_CLK_TCK);
}

/* A field of /proc/PID/status in kB ("VmRSS", "VmHWM"); -1 when unknown. */
static long status_kb(int pid, const char* field) {
    char buf[4096];
    if (!read_proc(pid, "status", buf, sizeof buf))
        return -1;
    size_t len = strlen(field);
    for (char* line = buf; line && *line; line = strchr(line, '\n') ? strchr(line, '\n') + 1 : NULL)
        if (strncmp(line, field, len) == 0 && line[len] == ':')
            return atol(line + len + 1);
    return -1;
}

/* A scribble over the canvas's middle (stage x 40-260, y 80-280), kept away from
 * the spot (290, 300) where the stroke ends. */
static void scribble_at(int move, double* x, double* y) {
    double t = move * 0.05;
    *x = 150 + 110 * sin(t * 0.9) * cos(t * 0.13);
    *y = 180 + 100 * sin(t * 0.37);
}

/* The latency walk: rows 16 stage pixels apart over the canvas, left to right
 * then back, 10 pixels a move; a second pass runs between the first's rows. */
static void row_walk_at(int move, double* x, double* y) {
    const int perRow = 22, rows = 13;
    int pass = (move / (perRow * rows)) % 2;
    int inPass = move % (perRow * rows);
    int row = inPass / perRow, step = inPass % perRow;
    if (row % 2)
        step = perRow - 1 - step;
    *x = 45 + 10 * step + 5 * pass;
    *y = 80 + 16 * row + 8 * pass;
}

static int by_value(const void* a, const void* b) {
    double d = *(const double*)a - *(const double*)b;
    return (d > 0) - (d < 0);
}

/* Moves at a steady rate; between moves, reads back the newest move's point. */
static int measure_latency(Display* dpy, Window win, double scale, int pid, int moves, double rate) {
    double* movedAt = calloc((size_t)moves, sizeof(double));
    double* lag = calloc((size_t)moves, sizeof(double));
    int* px = calloc((size_t)moves, sizeof(int));
    int* py = calloc((size_t)moves, sizeof(int));
    int* counted = calloc((size_t)moves, sizeof(int));
    int seen = 0, lags = 0, next = 0, r, g, b;
    double cpu0 = cpu_seconds(pid), start = now_ms() + 5, end = 0;
    while (seen < next || next < moves) {
        double now = now_ms();
        if (next < moves && now >= start + next * 1e3 / rate) {
            double x, y;
            row_walk_at(next, &x, &y);
            px[next] = (int)lround(x * scale);
            py[next] = (int)lround(y * scale);
            pixel(dpy, win, px[next], py[next], &r, &g, &b);
            /* A point already inked says nothing about this move's delay. */
            counted[next] = !is_dark(r, g, b);
            XWarpPointer(dpy, None, win, 0, 0, 0, 0, px[next], py[next]);
            XFlush(dpy);
            movedAt[next++] = now_ms();
            if (next == moves)
                end = now_ms();
            continue;
        }
        if (seen < next) {
            /* Ink comes in the order of the moves: once the newest move's point is
             * dark, every earlier one is shown too. */
            int newest = next - 1;
            pixel(dpy, win, px[newest], py[newest], &r, &g, &b);
            double at = now_ms();
            if (is_dark(r, g, b)) {
                for (; seen < next; ++seen)
                    if (counted[seen])
                        lag[lags++] = at - movedAt[seen];
                continue;
            }
            if (at - movedAt[newest] > 2000) {
                fprintf(stderr, "move %d was not shown within 2 s\n", newest);
                seen = next;
            }
        } else {
            usleep(100);
        }
    }
    double cpu = cpu_seconds(pid) - cpu0;
    qsort(lag, (size_t)lags, sizeof(double), by_value);
    /* Once the walk has covered its rows its points are inked already: those
     * moves count for the CPU only. */
    int fresh = 0;
    for (int move = 0; move < moves; ++move)
        fresh += counted[move];
    int ok = lags > 0 && lags >= fresh * 9 / 10;
    if (ok)
        printf("moves %d at %.0f/s: move to ink on screen median %.2f ms, p95 %.2f ms, max %.2f ms "
               "(%d moves counted); app CPU %.1f%% of a core\n",
               moves, rate, lag[lags / 2], lag[(int)(lags * 0.95)], lag[lags - 1], lags,
               100 * cpu / ((end - start) / 1e3));
    else
        fprintf(stderr, "only %d of %d moves onto paper could be timed\n", lags, fresh);
    free(movedAt);
    free(lag);
    free(px);
    free(py);
    free(counted);
    return !ok;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: see the comment at the top of window_stroke_probe.c\n");
        return 2;
    }
    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "no X display\n");
        return 1;
    }
    Window win = (Window)strtoul(argv[2], NULL, 0);
    double scale = atof(argv[3]);
    if (strcmp(argv[1], "wait") == 0 && argc == 8) {
        int x = (int)lround(atof(argv[4]) * scale), y = (int)lround(atof(argv[5]) * scale);
        int purple = strcmp(argv[6], "purple") == 0;
        double limit = atof(argv[7]) * 1e3, start = now_ms();
        while (now_ms() - start < limit) {
            int r, g, b;
            pixel(dpy, win, x, y, &r, &g, &b);
            if (purple ? is_purple(r, g, b) : is_light(r, g, b)) {
                printf("%.2f\n", (now_ms() - start) / 1e3);
                return 0;
            }
            usleep(5000);
        }
        fprintf(stderr, "pixel (%d, %d) did not turn %s\n", x, y, argv[6]);
        return 1;
    }
    if (strcmp(argv[1], "stroke") == 0 && argc == 7) {
        int pid = atoi(argv[4]);
        int moves = atoi(argv[5]);
        double rate = atof(argv[6]);
        const double endX = 290, endY = 300;
        int ex = (int)lround(endX * scale), ey = (int)lround(endY * scale);
        int r, g, b;
        pixel(dpy, win, ex, ey, &r, &g, &b);
        if (is_dark(r, g, b)) {
            fprintf(stderr, "the end spot is dark before the stroke\n");
            return 1;
        }
        long strokeRss = 0;
        double cpu0 = cpu_seconds(pid), start = now_ms();
        double x = 0, y = 0;
        for (int move = 0; move < moves; ++move) {
            if (move + 1 < moves)
                scribble_at(move, &x, &y);
            else
                x = endX, y = endY;
            sleep_until(start + move * 1e3 / rate);
            XWarpPointer(dpy, None, win, 0, 0, 0, 0, (int)lround(x * scale), (int)lround(y * scale));
            XFlush(dpy);
            if (move % 100 == 0) {
                long rss = status_kb(pid, "VmRSS");
                strokeRss = rss > strokeRss ? rss : strokeRss;
            }
        }
        XSync(dpy, False);
        double last = now_ms();
        double cpuStroke = cpu_seconds(pid) - cpu0;
        double lag = -1;
        while (now_ms() - last < 60e3) {
            pixel(dpy, win, ex, ey, &r, &g, &b);
            if (is_dark(r, g, b)) {
                lag = now_ms() - last;
                break;
            }
            usleep(500);
        }
        double cpuAll = cpu_seconds(pid) - cpu0;
        double wall = now_ms() - start;
        printf("moves %d at %.0f/s over %.2f s: last move shown after %.1f ms; app CPU %.1f%% of a core "
               "during the stroke (%.1f%% to the end); RSS at most %ld kB during the stroke, %ld kB after; "
               "process peak %ld kB\n",
               moves, rate, (last - start) / 1e3, lag, 100 * cpuStroke / ((last - start) / 1e3),
               100 * cpuAll / (wall / 1e3), strokeRss, status_kb(pid, "VmRSS"), status_kb(pid, "VmHWM"));
        return lag < 0;
    }
    if (strcmp(argv[1], "latency") == 0 && argc == 7)
        return measure_latency(dpy, win, scale, atoi(argv[4]), atoi(argv[5]), atof(argv[6]));
    fprintf(stderr, "usage: see the comment at the top of window_stroke_probe.c\n");
    return 2;
}
