// How late the frames of a sender of Qt's virtualcan plugin reach the other clients of every hub
// the project hosts, against Qt's own hub as the peer.
#pragma once

#include <QCanBusDevice>
#include <QString>

#include <memory>
#include <string>

namespace bench {

// A device of Qt's plugin on busName once it is connected, living on this thread; none when it
// does not connect within a few seconds.
std::unique_ptr<QCanBusDevice> connectedQtDevice(const std::string& busName);

// Prints, per hub and at 100 and 1000 frames/s, the latency of frames frames of a Qt sender to a
// client of this bus layer and to a Qt client. self is this bench, which is started again as two
// of the hubs: with farEndOption qt (Qt's own hub) and with hostHubOption (the test programs' hub).
// False when a hub did not start or a client did not join.
bool printQtSenderLatency(int frames, const QString& self, const QString& farEndOption, const QString& busOption,
                          const QString& hostHubOption);

// The same on the hub of busName that some program hosts already (a chain such as tools/demo's).
bool printQtSenderLatencyOn(const std::string& busName, int frames);

} // namespace bench
