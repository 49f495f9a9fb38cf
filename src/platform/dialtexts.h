#pragma once

// The text of a dial state or dial error number: what a dial reports with each state
// and what a status query leaves as the state's text. Shared by every dialler.

#include <QString>
#include <QtGlobal>

namespace voltari {

// The text of a state as a dial reports it; an error number in the state (above 601)
// gives the error's text. State 8192 reads exactly "Connected/Online": the connection
// monitor compares with it.
QString DialStateText(quint16 state);
// The text of an error number a call returned or a dial ended with.
QString DialErrorText(int error);

} // namespace voltari
