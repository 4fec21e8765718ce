/*
 * Builds and edits chains of heap nodes whose count is kept beside them in the list. Insertion and
 * removal by position do the work, and the push and pop calls only choose the position. Both rely
 * on size matching the chain's length, so the two change together. The list owns its nodes: a
 * removed or cleared node is deleted, and pointers to it become invalid.
 */
#include "Pcrlist.h"

#include "measure/Logging.h"

#include <QDebug>
#include <cstdio>

namespace {
const char *const kDeleteFailed = "删除的坐标不合法或节点不存在，则删除失败";
const char *const kAccessFailed = "获取的坐标不合法或节点不存在，则获取失败";

void tellStdout(const char *text)
{
    std::printf("%s\n", text);
    // Flushed so that the message appears at once even when standard output is buffered.
    std::fflush(stdout);
}
} // namespace

List::~List()
{
    // Pcrlist holds no state, so a temporary one serves.
    Pcrlist().list_clear(this);
}

ListNode *Pcrlist::nodeAt(List *list, int position)
{
    if (position < 0 || position >= list->size)
        return nullptr;
    ListNode *node = list->first;
    for (int i = 0; i < position && node; ++i)
        node = node->next;
    return node;
}

int Pcrlist::list_empty(List *list)
{
    return list->size == 0 ? 1 : 0;
}

int Pcrlist::list_get_head(List *list)
{
    return list->first ? list->first->value : -1;
}

int Pcrlist::list_get_tail(List *list)
{
    // An empty list asks for position -1, which nodeAt refuses, so the result is -1.
    ListNode *node = nodeAt(list, list->size - 1);
    return node ? node->value : -1;
}

int Pcrlist::list_size(List *list)
{
    return list->size;
}

ListNode *Pcrlist::list_create_node(char tag, int value)
{
    auto *node = new ListNode;
    node->tag = tag;
    node->value = value;
    return node;
}

void Pcrlist::list_insert(List *list, int position, char tag, int value)
{
    if (position < 0 || position > list->size)
        position = list->size;
    ListNode *node = list_create_node(tag, value);
    if (position == 0) {
        node->next = list->first;
        list->first = node;
    } else {
        // Position is now 1 to size, so a predecessor exists: with size 3, position 7 becomes 3
        // and the new node follows node 2.
        ListNode *before = nodeAt(list, position - 1);
        node->next = before->next;
        before->next = node;
    }
    ++list->size;
}

void Pcrlist::list_push_tail(List *list, char tag, int value)
{
    list_insert(list, list->size, tag, value);
}

void Pcrlist::list_push_head(List *list, char tag, int value)
{
    list_insert(list, 0, tag, value);
}

int Pcrlist::list_del(List *list, int position)
{
    if (position < 0 || position >= list->size) {
        tellStdout(kDeleteFailed);
        return -1;
    }
    ListNode *gone;
    if (position == 0) {
        gone = list->first;
        list->first = gone->next;
    } else {
        ListNode *before = nodeAt(list, position - 1);
        gone = before->next;
        before->next = gone->next;
    }
    // Deleted only after the chain bypasses it, since its next pointer is needed for that.
    delete gone;
    --list->size;
    return 0;
}

int Pcrlist::list_pop_head(List *list)
{
    return list_del(list, 0);
}

int Pcrlist::list_pop_tail(List *list)
{
    // On an empty list this passes -1, which list_del rejects with its message.
    return list_del(list, list->size - 1);
}

void Pcrlist::list_clear(List *list)
{
    ListNode *node = list->first;
    while (node) {
        // Read before the delete, which ends the node's life.
        ListNode *next = node->next;
        delete node;
        node = next;
    }
    // Leaves a valid empty list, so it can be refilled or cleared again by the destructor.
    list->first = nullptr;
    list->size = 0;
}

ListNode *Pcrlist::accessibleNode(List *list, int position)
{
    ListNode *node = nodeAt(list, position);
    if (!node)
        tellStdout(kAccessFailed);
    return node;
}

int Pcrlist::list_get_pos(List *list, int position)
{
    ListNode *node = accessibleNode(list, position);
    // A stored 0 looks the same as a refused position; only the message tells them apart.
    return node ? node->value : 0;
}

int Pcrlist::list_set_pos(List *list, int position, int value)
{
    ListNode *node = accessibleNode(list, position);
    if (!node)
        return 0;
    node->value = value;
    return 1;
}

char Pcrlist::list_get_pollnum(List *list, int position)
{
    ListNode *node = accessibleNode(list, position);
    return node ? node->tag : 0;
}

// Follows the next pointers, not size, so an empty list logs just the heading and closing line.
void Pcrlist::list_travel(List *list)
{
    qCDebug(lcMeasure, "链表中的元素有：");
    for (ListNode *node = list->first; node; node = node->next)
        qCDebug(lcMeasure, "%d ", node->value);
    qCDebug(lcMeasure, "\n");
}
