// JomMonitor: the operator's monitor.
#include "monitor/MonitorStartup.h"

int main(int argc, char** argv) { return monitor::runMonitor(argc, argv); }
