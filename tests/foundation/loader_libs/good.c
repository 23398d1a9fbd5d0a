/* A small library with the entry points the loader test binds. */
__attribute__((visibility("default"))) int QarnLoaderVersion(void) { return 300; }
__attribute__((visibility("default"))) int QarnLoaderAdd(int a, int b) { return a + b; }
