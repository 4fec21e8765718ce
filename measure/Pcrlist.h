#pragma once

// One curve of a run as a singly linked list of readings, and the stateless operations on it. Positions count
// from 0 at the first node; positional access walks the list from its first node.

struct ListNode
{
    char tag = 0;     // given by the caller: the cycle position of the reading, modulo 256
    int value = 0;
    ListNode *next = nullptr;
};

struct List
{
    ListNode *first = nullptr;
    int size = 0;

    List() = default;
    ~List();
    List(const List &) = delete;
    List &operator=(const List &) = delete;
};

class Pcrlist
{
public:
    int list_empty(List *list);
    int list_get_head(List *list);
    int list_get_tail(List *list);
    int list_size(List *list);
    ListNode *list_create_node(char tag, int value);
    // A position below 0 or above the size appends at the end.
    void list_insert(List *list, int position, char tag, int value);
    void list_push_tail(List *list, char tag, int value);
    void list_push_head(List *list, char tag, int value);
    // 0 when the node was removed; non-zero, with a message on standard output, for an invalid position.
    int list_del(List *list, int position);
    int list_pop_head(List *list);
    int list_pop_tail(List *list);
    void list_clear(List *list);
    // An invalid position writes a message on standard output and yields 0 (list_set_pos: returns 0).
    int list_get_pos(List *list, int position);
    int list_set_pos(List *list, int position, int value);
    char list_get_pollnum(List *list, int position);
    void list_travel(List *list);

private:
    ListNode *nodeAt(List *list, int position);
    // The node at a valid position; else the access failure on standard output and null.
    ListNode *accessibleNode(List *list, int position);
};
