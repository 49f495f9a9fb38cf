// Placed first on voltari_core's include path: every Qt Gui header includes this one.
#error "voltari_core is Qt Core only: move window code to voltari_ui"
