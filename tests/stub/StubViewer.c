/* A stand-in for the viewer programs PeekVCL.exe and PeekFMX.exe in window tests. It writes the
 * arguments it got to the file named by $QAVI_STUB_LOG ("ARG <text>" per argument), opens a
 * window titled "VCLWindowDisplay" (or "FMXWindowDisplay" when its name holds "FMX"), and then
 * writes each new title of the editor's message window ("CMD <title>") while it runs: it looks
 * for a top-level window whose _NET_WM_NAME begins with the id of its start argument and
 * "-Send:". It ends after a minute, or when the display goes. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

static char* NetName(Display* dpy, Window w) {
    Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False), utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom actual;
    int format;
    unsigned long count, rest;
    unsigned char* data = NULL;
    if (XGetWindowProperty(dpy, w, netName, 0, 65536, False, utf8, &actual, &format, &count, &rest, &data) !=
            Success ||
        !data)
        return NULL;
    char* out = malloc(count + 1);
    memcpy(out, data, count);
    out[count] = 0;
    XFree(data);
    return out;
}

static int IgnoreErrors(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0;
}

int main(int argc, char** argv) {
    const char* logName = getenv("QAVI_STUB_LOG");
    FILE* log = logName ? fopen(logName, "a") : NULL;
    if (!log) return 2;
    for (int i = 1; i < argc; ++i) fprintf(log, "ARG %s\n", argv[i]);
    fflush(log);

    char prefix[256] = "";
    if (argc > 1) {
        const char* id = strstr(argv[1], "ID=");
        if (id) {
            snprintf(prefix, sizeof prefix - 8, "%s", id + 3);
            char* comma = strchr(prefix, ',');
            if (comma) *comma = 0;
            strcat(prefix, "-Send:");
        }
    }

    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) return 3;
    XSetErrorHandler(IgnoreErrors);
    const char* title = strstr(argv[0], "FMX") ? "FMXWindowDisplay" : "VCLWindowDisplay";
    Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 200, 100, 0, 0, 0);
    XStoreName(dpy, w, title);
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False), XInternAtom(dpy, "UTF8_STRING", False), 8,
                    PropModeReplace, (const unsigned char*)title, (int)strlen(title));
    XMapWindow(dpy, w);
    XFlush(dpy);

    char* last = NULL;
    for (int tick = 0; tick < 3000; ++tick) {  /* 20 ms each */
        Window root, parent, *kids = NULL;
        unsigned n = 0;
        if (prefix[0] && XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n)) {
            for (unsigned i = 0; i < n; ++i) {
                char* name = NetName(dpy, kids[i]);
                if (name && strncmp(name, prefix, strlen(prefix)) == 0 && (!last || strcmp(name, last) != 0)) {
                    fprintf(log, "CMD %s\n", name);
                    fflush(log);
                    free(last);
                    last = name;
                    name = NULL;
                }
                free(name);
            }
            if (kids) XFree(kids);
        }
        struct timespec ts = {0, 20 * 1000 * 1000};
        nanosleep(&ts, NULL);
    }
    free(last);
    XCloseDisplay(dpy);
    fclose(log);
    return 0;
}
