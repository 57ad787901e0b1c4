// JomMonitor: the operator's monitor.
#include "monitor/MonitorApp.h"

int main(int argc, char** argv) { return monitor::runMonitor(argc, argv); }
