/* Like good.c but without the required QarnLoaderAdd. */
__attribute__((visibility("default"))) int QarnLoaderVersion(void) { return 1; }
