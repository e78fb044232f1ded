// A library loaded at run time that keeps thread-local storage, as Qt's plugins and the media
// backend's elements do.
thread_local char block[40];

extern "C" char *touchBlock() {
    return block;
}
