// The test kit is header-only for now; this file gives its library a translation unit.
