/* The client library functions Qt 5.15's InterBase driver calls, with the
   bytes their arguments take on the stack: the driver links against
   velmoraib.dll for these, which passes each call on to the client the
   configuration's VendorLib names. A wrong byte count does not link: the
   driver asks for the name ibase.h decorates with it. CDECL_ marks the two
   taking variable arguments, whose names carry no count. */
#define VELMORA_CLIENT_FUNCTIONS(STDCALL_, CDECL_) \
    STDCALL_(fb_interpret, 12) \
    STDCALL_(isc_array_get_slice, 28) \
    STDCALL_(isc_array_lookup_bounds, 24) \
    STDCALL_(isc_array_put_slice, 28) \
    STDCALL_(isc_attach_database, 24) \
    STDCALL_(isc_cancel_events, 12) \
    STDCALL_(isc_close_blob, 8) \
    STDCALL_(isc_commit_transaction, 8) \
    STDCALL_(isc_create_blob2, 28) \
    STDCALL_(isc_database_info, 24) \
    STDCALL_(isc_detach_database, 8) \
    STDCALL_(isc_dsql_allocate_statement, 12) \
    STDCALL_(isc_dsql_describe, 16) \
    STDCALL_(isc_dsql_describe_bind, 16) \
    STDCALL_(isc_dsql_execute, 20) \
    STDCALL_(isc_dsql_execute2, 24) \
    STDCALL_(isc_dsql_fetch, 16) \
    STDCALL_(isc_dsql_free_statement, 12) \
    STDCALL_(isc_dsql_prepare, 28) \
    STDCALL_(isc_dsql_sql_info, 24) \
    CDECL_(isc_event_block) \
    STDCALL_(isc_event_counts, 16) \
    STDCALL_(isc_get_segment, 20) \
    STDCALL_(isc_interprete, 8) \
    STDCALL_(isc_open_blob2, 28) \
    STDCALL_(isc_put_segment, 16) \
    STDCALL_(isc_que_events, 28) \
    STDCALL_(isc_rollback_transaction, 8) \
    STDCALL_(isc_sqlcode, 4) \
    CDECL_(isc_start_transaction) \
    STDCALL_(isc_vax_integer, 8)
