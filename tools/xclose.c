/* Asks the windows of an X display whose title is the given one to close, as a window manager's close
   button does (a WM_DELETE_WINDOW client message), rather than destroying them.
   Usage: xclose TITLE   (the display comes from DISPLAY). Exit code 0 when a window was asked. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <string.h>

static int askToClose(Display *display, Window window, const char *title) {
    int asked = 0;
    char *name = NULL;
    if (XFetchName(display, window, &name) && name != NULL) {
        if (strcmp(name, title) == 0) {
            XEvent event;
            memset(&event, 0, sizeof event);
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, window, False, NoEventMask, &event);
            asked = 1;
        }
        XFree(name);
    }
    Window root, parent, *children = NULL;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; i++) {
            asked |= askToClose(display, children[i], title);
        }
        if (children != NULL) {
            XFree(children);
        }
    }
    return asked;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: xclose TITLE\n");
        return 2;
    }
    Display *display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "xclose: cannot open the display\n");
        return 2;
    }
    int asked = askToClose(display, DefaultRootWindow(display), argv[1]);
    XFlush(display);
    XCloseDisplay(display);
    return asked ? 0 : 1;
}
