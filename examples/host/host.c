/* The smallest host: runs a compiled map over plain files and prints the run code.
 *
 *   usage: host MAP INPUT OUTPUT
 *
 * INPUT takes the place of the map's first input, OUTPUT of its first output; every other card keeps the file
 * that the map names. The exit status is 0 for a run without errors or warnings. */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <nexapi/nexapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Cards read in fetch units start each pass at offset 0: the host keeps where that is in the file. */
enum { MAX_FILES = 1024 };
static off_t origin[MAX_FILES], consumed[MAX_FILES];
static char written[MAX_FILES];

static int32_t Start(const char* name, int flags) {
  int fd = open(name, flags | O_CLOEXEC, 0666);
  if (fd >= MAX_FILES) close(fd), fd = -1;
  if (fd >= 0) origin[fd] = consumed[fd] = 0, written[fd] = 0;
  return fd;
}
static int32_t Open(void* arg, const char* name, FileClass c, uint16_t share) {
  (void)arg, (void)c;
  return Start(name, share == NEX_OPEN_UPDATE ? O_RDWR : O_RDONLY);
}
static int32_t Create(void* arg, const char* name, FileClass c, uint16_t mode) {
  (void)arg, (void)c, (void)mode;
  return Start(name, O_RDWR | O_CREAT | O_TRUNC);
}
static uint32_t Seek(void* arg, int32_t fd, uint32_t offset, int32_t whence) {
  (void)arg;
  off_t at = whence == NEX_SEEK_SET ? origin[fd] + (off_t)offset : (off_t)(int32_t)offset;
  at = lseek(fd, at, whence == NEX_SEEK_SET ? SEEK_SET : whence == NEX_SEEK_CUR ? SEEK_CUR : SEEK_END);
  return at < origin[fd] ? (uint32_t)-1 : (uint32_t)(at - origin[fd]);
}
static int32_t Move(int fd, char* bytes, uint32_t count, int writing) {
  uint32_t done = 0;
  while (done < count) {
    ssize_t n = writing ? write(fd, bytes + done, count - done) : read(fd, bytes + done, count - done);
    if (n < 0) return -1;
    if (n == 0) break;
    done += (uint32_t)n;
  }
  return (int32_t)done;
}
static int32_t Read(void* arg, int32_t fd, void* buffer, uint32_t count) {
  (void)arg;
  return Move(fd, buffer, count, 0);
}
static int32_t Write(void* arg, int32_t fd, const void* buffer, uint32_t count) {
  (void)arg;
  written[fd] = 1;
  return Move(fd, (char*)buffer, count, 1);
}
static int32_t Close(void* arg, int32_t fd, uint16_t reserved) {
  (void)arg, (void)reserved;
  return close(fd);
}
static int32_t Delete(void* arg, const char* name, FileClass c) {
  (void)arg, (void)c;
  return unlink(name);
}
/* Accepts every output, and tells the engine whether an input read in fetch units has more to come. */
static int32_t CardDone(void* arg, int32_t fd, uint32_t count, uint32_t flag, uint16_t code) {
  (void)arg, (void)code;
  if (flag == 0 || fd < 0 || fd >= MAX_FILES) return 0;
  consumed[fd] = count;
  if (written[fd]) return 0;
  return count == 0 || origin[fd] + count >= lseek(fd, 0, SEEK_END);
}
static uint16_t PassDone(void* arg, uint16_t code, uint16_t last) {
  (void)arg, (void)code, (void)last;
  for (int fd = 0; fd < MAX_FILES; ++fd) origin[fd] += consumed[fd], consumed[fd] = 0;
  return NEX_OK;
}

int main(int argc, char** argv) {
  if (argc != 4) return fprintf(stderr, "usage: %s MAP INPUT OUTPUT\n", argv[0]), 2;
  if (strlen(argv[2]) >= sizeof(CardInfo){0}.szCommand || strlen(argv[3]) >= sizeof(CardInfo){0}.szCommand)
    return fprintf(stderr, "%s: a file name is too long\n", argv[0]), 2;
  HOSTIO io = {.lpfnOpen = Open,
               .lpfnCreate = Create,
               .lpfnSeek = Seek,
               .lpfnRead = Read,
               .lpfnWrite = Write,
               .lpfnClose = Close,
               .lpfnDelete = Delete,
               .lpfnCardDone = CardDone,
               .lpfnPassDone = PassDone};
  MapParms parms = {.hAudit = -1}; /* no trace, no profile, work files in memory */
  uint16_t count = 0, status = NEX_OK;
  CardInfo* cards = GetCardInfo(argv[1], &count, &io, NULL, &status);
  XMH map = cards != NULL ? LoadVorlMap(argv[1], NULL, &parms, &io, NULL, &status) : NULL;
  if (map == NULL) return free(cards), printf("cannot load %s: status %u\n", argv[1], status), 1;

  /* Every card is passed on, so that each keeps its settings; the first input and output get new files. */
  const char* files[2] = {argv[2], argv[3]};
  for (uint16_t i = 0; i < count; ++i) {
    int output = !(cards[i].byFlags & NEX_CARD_INPUT);
    if (files[output] != NULL) strcpy(cards[i].szCommand, files[output]);
    files[output] = NULL;
  }
  FAILTEXT fail = {0};
  uint16_t code = RunVorlMap(map, cards, count, NULL, -1, &io, &fail, NULL);
  printf("run code %u\n", code);
  if (fail.lpText != NULL) printf("%.*s\n", (int)fail.dwLen, fail.lpText);
  free(fail.lpText);
  free(cards);
  UnLoadVorlMap(map, &io);
  return code != NEX_OK;
}
