// Files that an earlier build kept in the program folder: it took the
// program folder as the working and dictionary folder when the user had no
// documents folder. They stay where they are - saved groups name such
// dictionaries by bare name against the program folder and go on finding
// them there - and the user is told once where they lie and where the
// program keeps new files.
//
// Threads: the GUI thread (start-up phase 4).
#pragma once

#include <string>
#include <vector>

// The names of the user's files found in the program folder (the user
// dictionary, the histories, the search patterns, the backup folder), in a
// fixed order; empty when the working folder is the program folder itself.
std::vector<std::u16string> FilesLeftInProgramFolder();

// Shows the notice once (Common\FilesLeftNotice remembers it) when
// FilesLeftInProgramFolder finds anything. Answers whether it showed it.
bool NoticeFilesLeftInProgramFolder();
