// A logic core whose top level never ends.
for (;;) {}
