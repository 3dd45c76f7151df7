// History files: a conversation's messages in one binary file of
// length-prefixed records, oldest first. Every integer on disk is a 4-byte
// big-endian two's-complement value. A record is a length word (the number of
// bytes that follow: 36 plus the four string lengths), the nine-word header
// `data_t` (mail_len, text_len, rtf_len, phone_len, background, flags, dir,
// id, time) and then the strings, without terminators, in the order e-mail,
// phone, text, RTF.
//
// Every function takes the handle's mutex itself; the Ex forms with `lock` = 0
// are for code that already holds it. Files are created with mode 0600.
// Rewrites (delete, merge) go through a temporary file and a rename, so a
// failure or a crash keeps the old file whole.
#pragma once

#include <pthread.h>

#include <ctime>

// A fixed underlying type: whatever value a file holds is a valid TImDirection.
enum TImDirection : int {
    idIn = 0,   // received from the contact
    idOut = 1,  // sent by the user
};

struct TImMessage {
    char* email;  // may be NULL
    char* phone;  // may be NULL
    char* text;   // may be NULL
    char* rtf;    // may be NULL
    int background;
    int flags;
    TImDirection dir;
    unsigned int id;  // record number inside the file
    time_t time;      // 0 on append means "now"
    int toDelete;     // always 0 in what a read returns
};

struct HistoryIndex;

struct TImHistory {
    char* filename;
    int fd;
    int count;
    pthread_mutex_t mutex;
    HistoryIndex* index;  // private: offsets of the records
};

// Opens (or creates) a history file. A damaged file is opened with the records
// before the damage; the whole damaged file is first copied beside it (the
// path with ".damaged" and a number appended) and then cut back to those
// records, so that new messages stay readable. NULL when the file cannot be
// opened or a needed copy cannot be made.
TImHistory* dovOpenHistory(const char* fileName);
void dovCloseHistory(TImHistory* ph);

// Appends one message (it needs `text` or `rtf`); the record gets the current
// record count as its id. New record count, or -1; after a failed write the
// file is cut back to its old size.
int dovAddToHistoryEx(TImHistory* ph, const TImMessage* msg, int lock);
int dovAddToHistory(TImHistory* ph, const TImMessage* msg);

// Reads up to `count` messages from record index `from`. `*msg` always gets a
// zero-filled array of `count` entries that the caller releases with
// dovFreeHistoryMessages, whatever the result. Number of messages read, or -1.
int dovReadFromHistoryEx(TImHistory* ph, int from, int count, TImMessage** msg, int lock);
int dovReadFromHistory(TImHistory* ph, int from, int count, TImMessage** msg);
int dovReadAllFromHistory(TImHistory* ph, TImMessage** msg);
// The newest min(count, record count) messages, oldest first.
int dovReadBackwardFromHistory(TImHistory* ph, int count, TImMessage** msg);

// 1 when the messages are equal: the same time, flags, background and
// direction, and equal strings where both have them; id is not compared.
int messagesEqual(const TImMessage* msg1, const TImMessage* msg2);

// Adds to ph1's file every message of ph2 it does not hold yet, in time order.
// ph2 is not changed. 0 or -1 (ph1's file is then unchanged).
int dovMergeHistories(TImHistory* ph1, TImHistory* ph2);

// Removes the records whose ids are listed and renumbers the rest from 0. New
// record count, or -1 with the file unchanged.
int dovDeleteFromHistory(TImHistory* ph, unsigned int* idArray, int count);
// Empties the file. 0 or -1.
int dovDeleteAllFromHistory(TImHistory* ph);

// Time of the newest received message, or 0.
time_t dovGetLastMessageTime(TImHistory* ph);

void dovFreeHistoryMessages(TImMessage* msg, int count);
