// Requests to a graphical front end: every numbered request goes through
// gui_request, whose reply is pointer-sized, and every object the front end
// answers with is checked, copied into engine storage and given back to it.
#pragma once
#ifndef KELB_IN_FRONTEND_COMMANDS
#error "frontend/commands/requests.h is private to src/frontend/commands/: include frontend/commands/frontend_commands.h"
#endif

#include <S.h>

#include <cstdint>

struct evaluator_record;

// Codes of the requests the GUI services send.
enum gui_request_code : int32_t {
    GUI_MENU_BAR = 1020,
    GUI_SET_MENU = 1021,
    GUI_MENU_LENGTH = 1022,
    GUI_MENU_ITEM_TYPE = 1023,
    GUI_FIND_LOCATION = 1024,
    GUI_LOCATE_ITEM = 1025,
    GUI_CALL_ITEM = 1026,
    GUI_CHANGE_MENU = 1027,
    GUI_MOVE_ITEM = 1028,
    GUI_RELEASE_OBJECT = 1032,
    GUI_OLE_FIRST = 1050,
};

// The graphical application ("v+gui") answers these requests.
bool gui_application();
// Sends the request with count pointer-sized words; the host's reply.
intptr_t gui_request(int32_t code, int32_t count, ...);
// The front end's object of a reply, checked and copied into the current
// frame; the front end's object is released (1032) in every case.  Null
// when the reply holds no object.  An object that does not look like one
// (freed, a mode the engine does not know, a length beyond its slots, a
// nesting too deep) is an S error, never copied.
s_object *gui_take_object(intptr_t reply, evaluator_record *ev);
// Gives a front-end object back (1032) under the graphical application.
void SGUIFreeZarnObject(s_object *object);
