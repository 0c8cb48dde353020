/* Added to the default linker script of the 32-bit programs (INSERT): drops the
   DWARF unwind tables (.eh_frame) that the startup objects of the C runtime
   carry. Nothing in the programs reads them: they link no unwinder, and the
   startup code hands these tables to one only when libgcc's DLL is already in
   the process; without the tables it hands over a null pointer, which libgcc
   takes as "no tables". */
SECTIONS
{
  /DISCARD/ : { *(.eh_frame) }
}
INSERT BEFORE .text;
