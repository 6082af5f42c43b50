#pragma once

// One ticket for a replay of the stage or round, as the pause and result panels both offer it:
// true once it is paid; false without a ticket, or with the error sound once the replays are used up.
bool PayForReplay();
